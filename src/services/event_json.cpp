/*
 * Parses the text once and flattens its top-level members into pairs.
 */
#include "services/event_json.h"

#include "platform/core/json.h"

using namespace Platform;

namespace Patch {

std::optional<TextPairs> ParseEventJson(std::string_view text) {
    // Blank text never reaches `ParseJson`, so it counts as null, not as a parse error.
    const Json json = Trim(text).empty() ? Json() : ParseJson(text);
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) throw JsonError("expected an object");

    TextPairs members;
    for (const auto& member : json.items()) members.emplace_back(member.key(), JsonTextForm(member.value()));
    return members;
}

}  // namespace Patch
