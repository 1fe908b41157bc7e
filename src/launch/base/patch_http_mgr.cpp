/*
 * Turns a form POST into a routine that the component runs. The public calls encode the fields and
 * start `Post`, which waits for the exchange and then calls one of the two actions with the
 * outcome. Destroying the component ends the routine at its wait, so nothing after that runs.
 */
#include "launch/base/patch_http_mgr.h"

#include "platform/core/log.h"
#include "platform/engine/component_registry.h"
#include "platform/net/web_request.h"

using namespace Platform;

namespace Patch {
namespace {

// Kept only for its initialiser, which registers the component under this name during static
// initialisation.
const bool registered = RegisterComponent<PatchHttpMgr>("PatchHttpMgr");

constexpr std::chrono::seconds postTimeout{30};

// Takes its arguments by value: the routine outlives the call that started it, so references could
// dangle after the wait.
Routine Post(std::string url, std::string form, PatchHttpMgr::OnSuccess callback,
             PatchHttpMgr::OnFailure exception) {
    // `url` is copied because the log lines after the wait still need it, while `form` can be
    // moved.
    const auto request = WebRequest::Send({.url = url,
                                           .method = "POST",
                                           .body = std::move(form),
                                           .contentType = formContentType,
                                           .timeout = postTimeout});
    co_await request;

    if (request->Succeeded()) {
        const int code = request->Reply().status;
        const std::string text(AsText(request->Reply().body));
        Log::Info("CreateHttpPostRequest successfully! url={} code={} result={}", url, code, text);
        if (callback) callback(code, text, SpaceOfOrigin(request->Reply().address));
    } else {
        Log::Error("[{}] Error _CreateHttpPostRequest file: {}", url, request->Error());
        if (exception) exception(request->Error());
    }
}

}  // namespace

void PatchHttpMgr::CreateHttpPostRequest(std::string url, const TextPairs& listParam, OnSuccess callback,
                                         OnFailure exception) {
    StartRoutine(Post(std::move(url), EncodeForm(listParam), std::move(callback), std::move(exception)));
}

void PatchHttpMgr::CreateHttpPostRequestWithoutCallback(std::string url, const TextPairs& listParam) {
    CreateHttpPostRequest(std::move(url), listParam, nullptr, nullptr);
}

Routine PatchHttpMgr::OnHttpRequestException(std::string error, OnFailure exception) {
    co_await NextFrame();
    if (exception) exception(error);
}

}  // namespace Patch
