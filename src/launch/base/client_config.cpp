/*
 * Turns the JSON text of a resource into a configuration object and answers look-ups in it. `Init`
 * stores what `Load` returns in the shared `Instance`, and the `ReadJson` overloads fill the
 * fields and check the server list on the way. The free functions at the end read `Instance`, so
 * `Init` has to succeed before they can find a server. The look-ups give pointers into the
 * object's own lists, which do not outlive a change to those lists.
 */
#include "launch/base/client_config.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/engine/resources.h"

using namespace Platform;

namespace Patch {

static void ReadJson(const Json& json, ClientConfig::ServerInfo& out) {
    ReadField(json, "serverId", out.serverId);
    ReadField(json, "serverType", out.serverType);
    ReadField(json, "accountServerAddress", out.accountServerAddress);
    ReadField(json, "commonServerAddress", out.commonServerAddress);
    ReadField(json, "commonLogAddress", out.commonLogAddress);
    ReadField(json, "commonActivityAddress", out.commonActivityAddress);
    ReadField(json, "app_id", out.app_id);
    ReadField(json, "app_secret", out.app_secret);
    ReadField(json, "source_channel_code", out.source_channel_code);
    ReadField(json, "channel_id", out.channel_id);
    ReadField(json, "hotFixUpdateUrl", out.hotFixUpdateUrl);
    ReadField(json, "appUpdateUrl", out.appUpdateUrl);
    ReadField(json, "disableLog", out.disableLog);
    ReadField(json, "filesHttpUrl", out.filesHttpUrl);
}

static void ReadJson(const Json& json, ClientConfig::DomainInfo& out) {
    ReadField(json, "DomainTag", out.DomainTag);
    ReadField(json, "DomainUrl", out.DomainUrl);
    ReadField(json, "ios", out.ios);
    ReadField(json, "android", out.android);
    ReadField(json, "win", out.win);
}

static void ReadJson(const Json& json, ClientConfig& out) {
    ReadField(json, "useLoginSDK", out.useLoginSDK);
    ReadField(json, "selectLoginSDKId", out.selectLoginSDKId);
    ReadField(json, "IsAdOpen", out.IsAdOpen);
    ReadField(json, "serverList", out.serverList);
    ReadField(json, "DomainList", out.DomainList);
    // The key in the resource has the same spelling as the field, so renaming one means renaming
    // the other.
    ReadField(json, "selectSeverType", out.selectSeverType);
    ReadField(json, "selectTag", out.selectTag);
    ReadField(json, "enableGameServerList", out.enableGameServerList);
    ReadField(json, "getClientConfigApi", out.getClientConfigApi);

    // An explicit null is refused here, while a missing key passes this test. `contains` comes
    // first so that the key is looked up only when it is there.
    if (json.contains("serverList") && json["serverList"].is_null()) {
        throw std::runtime_error("ClientConfig Instance.serverList null Error");
    }
    for (const auto& server : out.serverList) {
        // `GetServerInfo` gives the first entry with an id, so an entry that is not its own match
        // repeats an earlier id. With the ids 1, 2, 1 the third entry finds the first one, the
        // addresses differ, and loading fails. The loop must therefore go by reference: a copy
        // would never have the same address.
        if (out.GetServerInfo(server.serverId) == &server) continue;
        throw JsonError(fmt::format("\"serverList\": the serverId {} is used twice", server.serverId));
    }
}

std::optional<ClientConfig> ClientConfig::Instance;

void ClientConfig::Init() {
    try {
        // `Load` finishes before the assignment, so a failure leaves `Instance` as it was. A later
        // success replaces the contents, and pointers to servers or domains taken before it must
        // not be used again.
        Instance = Load();
    } catch (const std::exception& error) {
        Log::Error("{}", error.what());
        throw;
    }
}

ClientConfig ClientConfig::Load() {
    const auto text = Resources::LoadText("ClientConfig");
    // A missing resource and an empty one get different texts, so the log tells them apart.
    if (!text) throw std::runtime_error("ClientConfig Load Error");
    if (text->empty()) throw std::runtime_error("ClientConfig jsonStr empty Error");
    return ReadAt("ClientConfig", [&] { return ParseRecord<ClientConfig>(*text); });
}

const ClientConfig::ServerInfo* ClientConfig::GetServerInfo(std::int32_t serverId) const {
    const auto found = std::ranges::find(serverList, serverId, &ServerInfo::serverId);
    return found == serverList.end() ? nullptr : &*found;
}

const ClientConfig::DomainInfo* ClientConfig::GetCurDomainInfo() const {
    // Searches from the back so that the last match wins: with the tags "none", "a", "none" the
    // third entry is found. The tag compared is the one from `GetTag`, not the field `selectTag`.
    const auto found =
        std::ranges::find(DomainList.rbegin(), DomainList.rend(), GetTag(), &DomainInfo::DomainTag);
    return found == DomainList.rend() ? nullptr : &*found;
}

const ClientConfig::ServerInfo* FindCurrentServer() {
    return ClientConfig::Instance ? ClientConfig::Instance->GetCurServerInfo() : nullptr;
}

const ClientConfig::ServerInfo& RequireCurrentServer() {
    const auto* const server = FindCurrentServer();
    // Null stands for both cases here: no configuration loaded, or no entry with the selected id.
    if (!server)
        throw std::runtime_error("ClientConfig has no server entry whose serverId is selectSeverType");
    return *server;
}

}  // namespace Patch
