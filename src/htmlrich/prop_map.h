// A map from text to text that keeps its keys in the order of their first insertion. One thread to an object.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/text.h"

namespace HtmlRich {

class PropMap {
public:
    PropMap() = default;
    PropMap(const PropMap& other);
    PropMap(PropMap&&) = default;
    PropMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);

    /// Throws `HtmlError` when the key is already there.
    void Add(std::string_view key, std::string_view value);
    /// A key that is already there keeps its place.
    void Set(std::string_view key, std::string_view value);
    /// Null when the key is missing.
    const std::string* Find(std::string_view key) const;

    const Platform::TextPairs& Entries() const { return m_entries; }

private:
    using Index = std::unordered_map<std::string, std::size_t>;

    /// The number of entries when the key is missing.
    std::size_t IndexOf(std::string_view key) const;
    void Append(std::string_view key, std::string_view value);

    Platform::TextPairs m_entries;
    // Null while the map is small, as real ones are. It keeps a tag with a million attributes linear.
    std::unique_ptr<Index> m_index;
};

}  // namespace HtmlRich
