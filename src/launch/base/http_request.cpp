/*
 * Collects a query on the main thread, sends it, and converts the client's reply for the callback.
 * The callback lives in a `Receiver` shared by the request and the pending exchange, so it
 * outlasts the request object if need be. The receiver's mutex orders a reply against a
 * cancellation from another thread.
 */
#include "launch/base/http_request.h"

#include <fmt/core.h>

#include <algorithm>
#include <mutex>

#include "platform/net/http_client.h"

using namespace Platform;

namespace Patch {
namespace {

HttpResponse ToResponse(HttpReply reply, bool isHead) {
    HttpResponse response;
    response.statusCode = reply.Succeeded() ? reply.status : HttpRequest::ERR_EXCEPTION;
    response.error = reply.error;
    // A successful reply with another status, such as 204, keeps that status but hands over no
    // body.
    if (response.statusCode != 200) return response;
    if (isHead) {
        response.error = std::to_string(reply.contentLength.value_or(-1));
    } else {
        response.responseBytes = std::move(reply.body);
    }
    return response;
}

}  // namespace

struct HttpRequest::Receiver {
    // Held while the callback runs. Recursive, because the callback may itself call `SetCallBackNull`.
    std::recursive_mutex mutex;
    Callback callback;
};

// The method is put into upper case, which the comparison with "HEAD" in `Start` relies on. A
// negative timeout becomes 0.
HttpRequest::HttpRequest(std::string url, std::string_view method, int timeout, Callback callback)
    : m_query{.url = std::move(url),
              .method = ToUpper(method),
              .contentType = formContentType,
              .timeout = std::chrono::milliseconds(std::max(timeout, 0))},
      m_receiver(std::make_shared<Receiver>()) {
    m_receiver->callback = std::move(callback);
}

// Two hexadecimal digits for each byte: "a1" becomes "%61%31".
std::string HttpRequest::UrlEncode(std::string_view text) {
    std::string escaped;
    for (const std::uint8_t byte : AsBytes(text)) escaped += fmt::format("%{:02x}", byte);
    return escaped;
}

void HttpRequest::SetAllPostData(std::string_view text) {
    m_query.body += text;
}

void HttpRequest::SetPostData(std::string_view text) {
    if (!m_query.body.empty()) m_query.body += '&';
    m_query.body += text;
}

// Only the value is escaped, so the key must not contain "&" or "=". Adding a=1 and then b=2 gives
// "a=%31&b=%32".
void HttpRequest::AddPostData(std::string_view key, std::string_view value) {
    SetPostData(fmt::format("{}={}", key, UrlEncode(value)));
}

void HttpRequest::SetProxy(const std::string& host, int port) {
    // An empty host clears the proxy, whatever the port.
    m_query.proxy = host.empty() ? "" : fmt::format("{}:{}", host, port);
}

void HttpRequest::Start() {
    CheckHttpUrl(m_query.url);
    GetHttpClient().Send(m_query,
                         [receiver = m_receiver, isHead = m_query.method == "HEAD"](HttpReply reply) {
                             const std::lock_guard lock(receiver->mutex);
                             // The callback is taken out before it runs, so it is called at most
                             // once, even if the request is started twice. The local copy also
                             // keeps it alive when it calls `SetCallBackNull` on its own request.
                             const Callback callback = std::exchange(receiver->callback, nullptr);
                             if (callback) callback(ToResponse(std::move(reply), isHead));
                         });
}

void HttpRequest::SetCallBackNull() {
    // Waits for a callback that is running on another thread, so the caller must not hold a lock
    // which that callback needs.
    const std::lock_guard lock(m_receiver->mutex);
    m_receiver->callback = nullptr;
}

}  // namespace Patch
