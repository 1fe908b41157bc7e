/*
 * Splits a ws or wss URL with libcurl's parser into what the socket, the TLS layer and the HTTP
 * upgrade need.
 */
#include "platform/net/web_socket_url.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

#include "platform/core/text.h"

namespace Platform {
namespace {

/// Empty when the URL has no such part.
std::string GetPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    // The text is copied into the result before the temporary owner frees libcurl's buffer.
    return std::unique_ptr<char, decltype(&curl_free)>(text, &curl_free).get();
}

}  // namespace

WebSocketUrl WebSocketUrl::Parse(const std::string& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
    // The flag admits schemes that libcurl itself may not support, so the scheme is checked below.
    const bool parsed =
        curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    const std::string scheme = ToLower(GetPart(parts.get(), CURLUPART_SCHEME));
    const std::string host = GetPart(parts.get(), CURLUPART_HOST);
    if (!parsed || (scheme != "ws" && scheme != "wss") || host.empty()) {
        throw std::invalid_argument("not a ws or wss URL");
    }

    const bool secure = scheme == "wss";
    // Empty unless the URL names a port. With wss and port 8443, the authority of host `h` is
    // `h:8443`; with no port it is `h`, and `port` becomes 443.
    const std::string port = GetPart(parts.get(), CURLUPART_PORT);
    const std::string query = GetPart(parts.get(), CURLUPART_QUERY);
    return {.secure = secure,
            .host = host.starts_with('[') ? host.substr(1, host.size() - 2) : host,
            .port = ParseInteger<std::uint16_t>(port).value_or(secure ? 443 : 80),
            .authority = port.empty() ? host : host + ':' + port,
            .target = GetPart(parts.get(), CURLUPART_PATH) + (query.empty() ? "" : '?' + query)};
}

}  // namespace Platform
