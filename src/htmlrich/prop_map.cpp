/*
 * Entries stay in a list in the order of insertion, and once there are more than sixteen, a hash
 * index from key to position is kept beside it. `IndexOf` and `Append` alone choose between scan
 * and index. No method removes or reorders entries, so a stored position stays right.
 */
#include "htmlrich/prop_map.h"

#include <fmt/core.h>

#include <algorithm>

#include "htmlrich/html_error.h"

namespace HtmlRich {
namespace {

constexpr std::size_t largestUnindexed = 16;

}  // namespace

PropMap::PropMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    for (const auto& [key, value] : entries) Add(key, value);
}

// The index has a single owner and cannot be copied, so appending builds a new one. The keys are
// already unique, which makes the check in `Add` needless here.
PropMap::PropMap(const PropMap& other) {
    for (const auto& [key, value] : other.m_entries) Append(key, value);
}

void PropMap::Add(std::string_view key, std::string_view value) {
    if (Find(key)) throw HtmlError(fmt::format("the attribute \"{}\" is given twice", key));
    Append(key, value);
}

void PropMap::Set(std::string_view key, std::string_view value) {
    if (const std::size_t index = IndexOf(key); index < m_entries.size()) {
        m_entries[index].second = value;
    } else {
        Append(key, value);
    }
}

const std::string* PropMap::Find(std::string_view key) const {
    const std::size_t index = IndexOf(key);
    // The pointer may dangle after the next insertion, which can move the entries.
    return index < m_entries.size() ? &m_entries[index].second : nullptr;
}

std::size_t PropMap::IndexOf(std::string_view key) const {
    if (!m_index) {
        const auto hasKey = [key](const auto& entry) { return entry.first == key; };
        return std::find_if(m_entries.begin(), m_entries.end(), hasKey) - m_entries.begin();
    }
    const auto found = m_index->find(std::string(key));
    return found == m_index->end() ? m_entries.size() : found->second;
}

void PropMap::Append(std::string_view key, std::string_view value) {
    m_entries.emplace_back(key, value);
    if (m_entries.size() <= largestUnindexed) return;
    if (!m_index) m_index = std::make_unique<Index>();
    // At the seventeenth entry the index is new and empty, so positions 0 to 16 go in; later calls
    // add just the newest.
    for (std::size_t i = m_index->size(); i < m_entries.size(); ++i) m_index->emplace(m_entries[i].first, i);
}

}  // namespace HtmlRich
