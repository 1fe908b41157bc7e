#include "platform/engine/settings.h"

#include <arpa/inet.h>

#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/text.h"

namespace Platform {
namespace {

constexpr const char* publicTimeServers[] = {
    "time.cloudflare.com", "time.google.com", "ntp.aliyun.com",  "time.apple.com",    "time.windows.com",
    "ntp.tencent.com",     "pool.ntp.org",    "cn.pool.ntp.org", "asia.pool.ntp.org", "europe.pool.ntp.org",
    "time.nist.gov",       "ntp.ntsc.ac.cn",  "ntp.nict.jp",     "ptbtime1.ptb.de",   "time.aws.com",
};

}  // namespace

static void ReadJson(const Json& value, RuntimePlatform& out) {
    constexpr std::pair<const char*, RuntimePlatform> names[] = {{"desktop", RuntimePlatform::Desktop},
                                                                 {"android", RuntimePlatform::Android},
                                                                 {"iphone", RuntimePlatform::IPhone},
                                                                 {"web", RuntimePlatform::Web}};
    for (const auto& [name, platform] : names) {
        if (ToLower(JsonTextForm(value)) != name) continue;
        out = platform;
        return;
    }
    throw JsonError(R"(expected "android", "iphone", "web" or "desktop")");
}

template <typename Server>
static void ReadHostAndPort(const Json& value, Server& out) {
    std::string text;
    ReadJson(value, text);
    const auto parts = Split(text, ':');
    const auto port = parts.size() == 2 ? ParseInteger<std::uint16_t>(parts[1]) : out.port;
    if (parts.size() > 2 || parts[0].empty() || !port) throw JsonError(R"(expected "host" or "host:port")");
    out = {std::string(parts[0]), *port};
}

static void ReadJson(const Json& value, TimeServer& out) {
    ReadHostAndPort(value, out);
}

static void ReadJson(const Json& value, NameServer& out) {
    ReadHostAndPort(value, out);
    in_addr address{};
    if (inet_pton(AF_INET, out.host.c_str(), &address) != 1)
        throw JsonError(R"(expected an IPv4 address in numbers, as "address" or "address:port")");
}

Settings Settings::Load(const std::filesystem::path& file) {
    return ReadAt(file.string(), [&] { return Parse(ReadFileText(file)); });
}

Settings Settings::Parse(std::string_view text) {
    Settings settings;
    settings.document = std::make_shared<const Json>(ParseJson(text));
    for (const char* host : publicTimeServers) settings.timeServers.push_back({host});

    ReadField(*settings.document, "version", settings.version);
    ReadField(*settings.document, "platform", settings.platform);
    ReadField(*settings.document, "timeServers", settings.timeServers);
    ReadField(*settings.document, "nameServer", settings.nameServer);
    ReadField(*settings.document, "packageKey", settings.packageKey);
    return settings;
}

const Json& Settings::Section(std::string_view name) const {
    static const Json empty = Json::object();
    const Json* const section = document ? FindField(*document, name) : nullptr;
    return section ? *section : empty;
}

}  // namespace Platform
