/*
 * Downloads a small file whole into memory, going on to the next address whenever a reply fails.
 */
#include "platform/packages/remote_file.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/net/http_client.h"

namespace Platform {

Bytes ReadRemoteFile(HttpClient& http, const std::string& name, std::vector<std::string> urls,
                     std::size_t maxSize, const SourceRequest& request) {
    // Two equal addresses in a row, such as a main address given again as its fallback, cost one
    // request.
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
    HttpReply reply;
    for (std::string& url : urls) {
        if (request.timeStamp) {
            // An address that already has a query gets one more parameter: "a?x=1" becomes
            // "a?x=1&t=5", while "a" becomes "a?t=5".
            url += fmt::format("{}t={}", url.find('?') == std::string::npos ? '?' : '&', *request.timeStamp);
        }
        reply =
            http.Fetch({.url = url, .stallTimeout = request.timeout, .maxBodySize = maxSize}, request.stop);
        if (reply.Succeeded()) return std::move(reply.body);
    }
    throw PackageError(fmt::format("cannot fetch {}: {}", name, reply.error));
}

}  // namespace Platform
