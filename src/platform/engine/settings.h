// The application's "settings.json": what differs between one deployment and the next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json_fwd.h"

namespace Platform {

enum class RuntimePlatform { Desktop, Android, IPhone, Web };

/// Written "host" or "host:port".
struct TimeServer {
    std::string host;
    std::uint16_t port = 123;
};

/// Written "address" or "address:port", the IPv4 address in numbers.
struct NameServer {
    std::string host;
    std::uint16_t port = 53;
};

struct Settings {
    /// Throws, naming the file and the field, when it is missing or wrong.
    static Settings Load(const std::filesystem::path& file);
    static Settings Parse(std::string_view text);

    /// A top-level member that a higher layer reads for itself; an empty object when there is none.
    const Json& Section(std::string_view name) const;

    /// "a.b.c".
    std::string version;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    /// Asked in this order. When the file names none, 15 public servers.
    std::vector<TimeServer> timeServers;
    /// Where the time servers' names are looked up instead of through the system's resolver.
    std::optional<NameServer> nameServer;
    /// The public key, in PEM form, that package manifests must be signed for.
    std::string packageKey;

    std::shared_ptr<const Json> document;
};

const Settings& GetSettings();

}  // namespace Platform
