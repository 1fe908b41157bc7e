/*
 * Joins escaped pairs into a form body: (a, 1) and (b, 2) become "a=1&b=2".
 */
#include "platform/net/http_message.h"

namespace Platform {

std::string EncodeForm(const TextPairs& fields) {
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty()) body += '&';
        body.append(UrlEscape(key)).append("=").append(UrlEscape(value));
    }
    return body;
}

}  // namespace Platform
