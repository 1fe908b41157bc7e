/*
 * Scans the text once, ranks custom properties by first declaration, and disables references in
 * their values that do not lead to a lower rank. Those left lead ever further down, so expanding
 * them ends. The ranks outlast the call, so this holds across style sheets.
 */
#include "page_renderer/css_variables.h"

#include <algorithm>
#include <string_view>

namespace Platform {
namespace {

constexpr std::string_view reference = "var(";

std::string_view SkipBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
}

std::string_view LeadingName(std::string_view text) {
    return text.substr(0, text.find_first_of(" \t\r\n:;,(){}<>/*\"'"));
}

}  // namespace

std::string CssVariables::WithoutCircles(std::string text) {
    const std::size_t* declaring = nullptr;  // the rank of the property whose value is being read
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with(reference) && declaring) {
            const auto named = m_ranks.find(LeadingName(SkipBlanks(rest.substr(reference.size()))));
            // In "--a: var(--b); --b: var(--a)" the first reference is disabled, as --b has no
            // rank yet; the second stays, as 0 is below 1.
            if (named == m_ranks.end() || named->second >= *declaring) text[i] = 'V';
        } else if (rest.starts_with("--") && !declaring) {
            const std::string_view name = LeadingName(rest);
            if (SkipBlanks(rest.substr(name.size())).starts_with(':')) {
                // A repeated declaration keeps its first rank. Map elements stay in place, so the
                // pointer survives later insertions.
                declaring = &m_ranks.emplace(name, m_ranks.size()).first->second;
            }
            i += name.size() - 1;
        } else if (std::string_view(";{}<").find(text[i]) != std::string_view::npos) {
            declaring = nullptr;
        }
    }
    return text;
}

}  // namespace Platform
