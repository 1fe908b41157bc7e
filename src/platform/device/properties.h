// Named values in the order in which they were added, as events carry them. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/json_fwd.h"
#include "platform/core/text.h"

namespace Platform {

using PropertyValue = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double>;
using Properties = std::vector<std::pair<std::string, PropertyValue>>;

// These three treat any list of pairs, such as `Properties` or `TextPairs`, as a map.

/// Null when there is no such key.
template <typename Pairs>
auto FindValue(Pairs& pairs, std::string_view key) -> decltype(&pairs.front().second) {
    for (auto& pair : pairs) {
        if (pair.first == key) return &pair.second;
    }
    return nullptr;
}

/// A key that is already there keeps its place.
template <typename Pairs>
void SetValue(Pairs& pairs, std::string_view key, typename Pairs::value_type::second_type value) {
    if (auto* const existing = FindValue(pairs, key)) {
        *existing = std::move(value);
    } else {
        pairs.emplace_back(key, std::move(value));
    }
}

template <typename Pairs>
void AddIfMissing(Pairs& pairs, std::string_view key, typename Pairs::value_type::second_type value) {
    if (!FindValue(pairs, key)) pairs.emplace_back(key, std::move(value));
}

Json ToJson(const PropertyValue& value);
Json ToJsonObject(const Properties& properties);
Json ToJsonObject(const TextPairs& pairs);

}  // namespace Platform
