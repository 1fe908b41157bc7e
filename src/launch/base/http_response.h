// What an `HttpRequest` hands to its callback.
#pragma once

#include <optional>
#include <string>

#include "platform/core/bytes.h"

namespace Patch {

struct HttpResponse {
    HttpResponse() = default;
    explicit HttpResponse(Platform::Bytes body) : responseBytes(std::move(body)) {}

    std::optional<std::string> GetResponseText() const;
    /// Writes the body, if there is one, below the application's "StreamingAssets" folder. Throws when
    /// that fails. Main thread only.
    void SaveResponseToFile(const std::string& fileName) const;

    /// The HTTP status, or `HttpRequest::ERR_EXCEPTION`.
    int statusCode = 0;
    /// Only with status 200, and not for "HEAD".
    std::optional<Platform::Bytes> responseBytes;
    /// Why the exchange failed; for a "HEAD" with status 200, the content length or "-1".
    std::string error;
};

}  // namespace Patch
