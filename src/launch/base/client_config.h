// The resource "ClientConfig": which servers this build talks to. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Patch {

class ClientConfig {
public:
    struct ServerInfo {
        std::int32_t serverId = 0;
        std::int32_t serverType = 0;
        std::string accountServerAddress;
        std::string commonServerAddress;
        std::string commonLogAddress;
        std::string commonActivityAddress;
        std::string app_id;
        /// Signs requests. Never sent and never logged.
        std::string app_secret;
        std::string source_channel_code;
        std::string channel_id;
        std::string hotFixUpdateUrl;
        std::string appUpdateUrl;
        /// 1 selects the analytics debug project.
        std::int32_t disableLog = 0;
        std::string filesHttpUrl;
    };

    struct DomainInfo {
        std::string DomainTag;
        std::string DomainUrl;
        std::int32_t ios = 0;
        std::int32_t android = 0;
        std::int32_t win = 0;
    };

    /// Absent until `Init` has succeeded.
    static std::optional<ClientConfig> Instance;

    /// Loads `Instance`. A failure is logged and thrown.
    static void Init();
    /// Reads the resource and changes nothing. Throws when it is missing, empty or wrong.
    static ClientConfig Load();
    /// Marks the domain entries that are meant for this client.
    static std::string GetTag() { return "none"; }

    // These give null when there is no such entry.
    const ServerInfo* GetCurServerInfo() const { return GetServerInfo(selectSeverType); }
    const ServerInfo* GetServerInfo(std::int32_t serverId) const;
    /// The last domain entry with this client's tag.
    const DomainInfo* GetCurDomainInfo() const;

    bool useLoginSDK = false;
    std::int32_t selectLoginSDKId = 0;
    bool IsAdOpen = false;
    std::vector<ServerInfo> serverList;
    std::vector<DomainInfo> DomainList;
    /// The `serverId` of the entry in use.
    std::int32_t selectSeverType = 0;
    std::string selectTag;
    bool enableGameServerList = false;
    /// The path of the version service below a common server address.
    std::string getClientConfigApi;
};

/// The server entry in use; null when there is none or the configuration is not loaded.
const ClientConfig::ServerInfo* FindCurrentServer();
/// The same, but throws in place of giving null.
const ClientConfig::ServerInfo& RequireCurrentServer();

}  // namespace Patch
