// What the platform's services answer, under the names that they use. Read one with
// `Platform::ParseRecord`; a field that the text lacks keeps the value given here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_fwd.h"

namespace Patch {

/// The `code` of an answer that succeeded.
inline constexpr std::int32_t answerOk = 200;

struct DomainServerInfo {
    /// Which clients the entry is for.
    std::string tag;
    std::string account_server_address;
    std::string common_server_address;
    std::string common_log_address;
    std::string common_activity_address;
    std::int32_t ios = 0;
    std::int32_t android = 0;
    std::int32_t win = 0;
};

struct DomainServerInfoList {
    std::optional<std::vector<DomainServerInfo>> addres_list;
};

struct DomainResponse {
    std::int32_t code = 0;
    std::string msg;
    DomainServerInfoList data;
};

struct OnlineBigVersion {
    /// Ends the base addresses with "/".
    void AmendUrl();
    /// Whether the server offers no hot update.
    bool IsResourceEmpty() const { return resources_file_url.empty() || resources_file_url == "/"; }
    /// The package server for this device.
    std::string GetResourcesFileUrl() const;

    /// The newest application version, packed.
    std::int32_t client_version_code = 0;
    std::string config_url;
    std::string fullPackageUrl;
    std::string hotFixUpdateUrl;
    std::int32_t resources_version_code = 0;
    std::string resources_version_file_md5;
    std::string lua_zip_md5;
    std::string resources_file_url;
    /// For devices with little memory; may be empty.
    std::string resources_file_url_mini;
    std::string broken_file_url;
    std::string direct_config_file_md5;
    /// 1 forces a whole-package update.
    std::int32_t force_update = 0;
    std::string notice_url;
    std::string notice_title;
};

struct OnlineVersionResponse {
    std::int32_t code = 0;
    std::string msg;
    OnlineBigVersion data;
};

struct UserGUID {
    std::string custom_user_id;
};

struct OnGetGuidResponse {
    std::int32_t code = 0;
    std::string msg;
    UserGUID data;
};

struct HomeMenuItem {
    std::string menu_name;
    std::string menu_icon;
    std::int32_t action_type = 0;
    /// The link that the community button opens.
    std::string action_content;
    /// 1 shows the community button.
    std::int32_t enable = 0;
    std::int32_t sort = 0;
};

struct HomeMenuData {
    std::vector<HomeMenuItem> home_menu;
};

struct HomeMenuRoot {
    std::int32_t code = 0;
    std::string msg;
    HomeMenuData data;
};

void ReadJson(const Platform::Json& json, DomainResponse& out);
void ReadJson(const Platform::Json& json, OnlineVersionResponse& out);
void ReadJson(const Platform::Json& json, OnGetGuidResponse& out);
void ReadJson(const Platform::Json& json, HomeMenuRoot& out);

}  // namespace Patch
