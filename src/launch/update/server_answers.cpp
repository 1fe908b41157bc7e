#include "launch/update/server_answers.h"

#include "launch/base/game_const.h"
#include "platform/core/json.h"

using namespace Platform;

namespace Patch {

static void ReadJson(const Json& json, DomainServerInfo& out) {
    ReadField(json, "tag", out.tag);
    ReadField(json, "account_server_address", out.account_server_address);
    ReadField(json, "common_server_address", out.common_server_address);
    ReadField(json, "common_log_address", out.common_log_address);
    ReadField(json, "common_activity_address", out.common_activity_address);
    ReadField(json, "ios", out.ios);
    ReadField(json, "android", out.android);
    ReadField(json, "win", out.win);
}

static void ReadJson(const Json& json, DomainServerInfoList& out) {
    ReadField(json, "addres_list", out.addres_list);
}

static void ReadJson(const Json& json, OnlineBigVersion& out) {
    ReadField(json, "client_version_code", out.client_version_code);
    ReadField(json, "config_url", out.config_url);
    ReadField(json, "fullPackageUrl", out.fullPackageUrl);
    ReadField(json, "hotFixUpdateUrl", out.hotFixUpdateUrl);
    ReadField(json, "resources_version_code", out.resources_version_code);
    ReadField(json, "resources_version_file_md5", out.resources_version_file_md5);
    ReadField(json, "lua_zip_md5", out.lua_zip_md5);
    ReadField(json, "resources_file_url", out.resources_file_url);
    ReadField(json, "resources_file_url_mini", out.resources_file_url_mini);
    ReadField(json, "broken_file_url", out.broken_file_url);
    ReadField(json, "direct_config_file_md5", out.direct_config_file_md5);
    ReadField(json, "force_update", out.force_update);
    ReadField(json, "notice_url", out.notice_url);
    ReadField(json, "notice_title", out.notice_title);
}

static void ReadJson(const Json& json, UserGUID& out) {
    ReadField(json, "custom_user_id", out.custom_user_id);
}

static void ReadJson(const Json& json, HomeMenuItem& out) {
    ReadField(json, "menu_name", out.menu_name);
    ReadField(json, "menu_icon", out.menu_icon);
    ReadField(json, "action_type", out.action_type);
    ReadField(json, "action_content", out.action_content);
    ReadField(json, "enable", out.enable);
    ReadField(json, "sort", out.sort);
}

static void ReadJson(const Json& json, HomeMenuData& out) {
    ReadField(json, "home_menu", out.home_menu);
}

template <typename Answer>
static void ReadAnswer(const Json& json, Answer& out) {
    ReadField(json, "code", out.code);
    ReadField(json, "msg", out.msg);
    ReadField(json, "data", out.data);
}

void ReadJson(const Json& json, DomainResponse& out) {
    ReadAnswer(json, out);
}

void ReadJson(const Json& json, OnlineVersionResponse& out) {
    ReadAnswer(json, out);
}

void ReadJson(const Json& json, OnGetGuidResponse& out) {
    ReadAnswer(json, out);
}

void ReadJson(const Json& json, HomeMenuRoot& out) {
    ReadAnswer(json, out);
}

void OnlineBigVersion::AmendUrl() {
    const auto amend = [](std::string& url) {
        if (!url.ends_with('/')) url += '/';
    };
    amend(resources_file_url);
    amend(broken_file_url);
    if (!resources_file_url_mini.empty()) amend(resources_file_url_mini);
}

std::string OnlineBigVersion::GetResourcesFileUrl() const {
    const bool reduced = !resources_file_url_mini.empty() && GameConst::IsLowMemDevice();
    return reduced ? resources_file_url_mini : resources_file_url;
}

}  // namespace Patch
