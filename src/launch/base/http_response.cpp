/*
 * Gives a response body as text or as a file; both methods tell an absent body from an empty one,
 * which yields an empty string or an empty file.
 */
#include "launch/base/http_response.h"

#include "platform/core/file.h"
#include "platform/engine/application.h"

using namespace Platform;

namespace Patch {

std::optional<std::string> HttpResponse::GetResponseText() const {
    if (!responseBytes) return std::nullopt;
    return std::string(AsText(*responseBytes));
}

void HttpResponse::SaveResponseToFile(const std::string& fileName) const {
    if (responseBytes)
        WriteFileAtomically(GetApplication().dataPath / "StreamingAssets" / fileName, *responseBytes);
}

}  // namespace Patch
