// litehtml expands var() until none is left, so a custom property that leads back to itself would hang it.
// One thread to an object.
#pragma once

#include <map>
#include <string>

namespace Platform {

/// One for each page, as a circle can run through several style sheets.
class CssVariables {
public:
    /// `text`, a page or a style sheet, in which a custom property expands only those first declared before
    /// it. Any other reference gets a capital V, which litehtml does not take for one.
    std::string WithoutCircles(std::string text);

private:
    /// Each property's place among the first declarations.
    std::map<std::string, std::size_t, std::less<>> m_ranks;
};

}  // namespace Platform
