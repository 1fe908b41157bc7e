/*
 * Answers a launcher's signed POST requests with JSON made from the fields of `PlatformServices`,
 * and serves the notice as a plain page. One helper registers the four services, so they share the
 * same path: a fault may strike first, then the signature is checked, and only then is the answer
 * made.
 */
#include "devserver/platform_services.h"

#include <fmt/core.h>

#include "devserver/sample_notice.h"
#include "launch/update/version_number.h"
#include "platform/core/digest.h"
#include "platform/core/json.h"
#include "platform/core/text.h"

using namespace Platform;
using httplib::Request;
using httplib::Response;

namespace {

// Written apart from the launcher's own signing, so that the two check each other.
bool IsSigned(const Request& request, const std::string& secret) {
    // Joins the parameters that are neither "sign" nor blank: b=2, a=1 and an empty c give
    // "a=1&b=2". The secret follows directly, without a separator, and the MD5 of the whole must
    // equal "sign".
    std::string text;
    for (const auto& [key, value] : request.params) {  // in order of key
        if (key != "sign" && !Trim(value).empty())
            text += fmt::format("{}{}={}", text.empty() ? "" : "&", key, value);
    }
    return request.get_param_value("sign") == Md5Hex(AsBytes(text + secret));
}

Json DomainList(const PlatformServices& services, const Request& /*request*/) {
    const Json servers = {{"tag", "none"},
                          {"account_server_address", services.address},
                          {"common_server_address", services.address}};
    return {{"addres_list", Json::array({servers})}};
}

// A new application is offered by answering with a higher version code than the request gave;
// otherwise the same code comes back. A code that is missing or not a number counts as 0. An empty
// resource address stands for no update, and the offered and forced roads differ in `force_update`
// alone.
Json Version(const PlatformServices& services, const Request& request) {
    const bool newApplication = services.road == Road::OfferedUpdate || services.road == Road::ForcedUpdate;
    const std::int64_t installed =
        ParseInteger<std::int32_t>(request.get_param_value("client_version_code")).value_or(0);
    return {{"client_version_code", installed + (newApplication ? Patch::versionBase2 : 0)},
            {"resources_file_url", services.road == Road::NoUpdate ? "" : services.address + "/cdn"},
            {"fullPackageUrl", services.address + "/notice"},
            {"force_update", services.road == Road::ForcedUpdate ? 1 : 0},
            {"notice_url", services.address + "/notice"},
            {"notice_title", "A new version is available"}};
}

// Makes a new id for each request and remembers none.
Json UserId(const PlatformServices& /*services*/, const Request& /*request*/) {
    std::random_device random;
    return {{"custom_user_id", fmt::format("player-{:08x}{:08x}", random(), random())}};
}

Json Menu(const PlatformServices& services, const Request& /*request*/) {
    const Json community = {
        {"menu_name", "Community"}, {"enable", 1}, {"action_content", services.address + "/notice"}};
    return {{"home_menu", Json::array({community})}};
}

}  // namespace

void PlatformServices::Serve(httplib::Server& server, Faults& faults) const {
    const auto add = [&](const char* kind, const std::string& path,
                         Json (*answer)(const PlatformServices&, const Request&)) {
        // The handler owns a copy of the fields, so this object may be gone when requests come;
        // `faults` is held by reference.
        server.Post(path, [services = *this, kind, answer, &faults](const Request& request,
                                                                    Response& response) {
            if (faults.Strike(kind, response)) return;
            // A bad signature is told by the code in the body, while the HTTP status stays that of
            // a success.
            const Json body = IsSigned(request, services.secret)
                                  ? Json{{"code", 200}, {"msg", "ok"}, {"data", answer(services, request)}}
                                  : Json{{"code", 401}, {"msg", "bad sign"}};
            response.set_content(DumpJson(body), "application/json");
        });
    };
    add("domain", domainPath, DomainList);
    // The configured path has no leading "/", so it is added here.
    add("version", "/" + versionApi, Version);
    add("account", "/api/v1/client/appflayer/get-custom-user-id", UserId);
    add("menu", "/api/service/v1/client-menu/get-menu-list", Menu);
    // The page is chosen once, at registration, and asks for no signature.
    server.Get("/notice", [&faults, page = noticePage.empty() ? std::string(sampleNotice) : noticePage](
                              const Request&, Response& response) {
        if (!faults.Strike("notice", response)) response.set_content(page, "text/html; charset=utf-8");
    });
}
