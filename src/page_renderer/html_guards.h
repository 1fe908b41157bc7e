// Keeps from gumbo and litehtml what is known to crash them, or to occupy them for minutes. They have no
// limits of their own, and a page that is built to be slow still can be. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace litehtml {
class element;
}

namespace Platform {

/// With every svg and math element turned into a noembed, whose content is not parsed. Neither could be
/// drawn, and gumbo aborts on some of them inside tables.
std::string WithoutForeignElements(std::string_view html);

/// Throws `std::runtime_error` for nesting that endangers the stack, and for a cell that spans absurdly many
/// columns.
void CheckMarkup(const std::string& html);

/// Throws `std::runtime_error` for tables and floats that lie deep within each other: each level multiplies
/// the time that the layout takes.
void CheckLayoutCost(const litehtml::element& root);

}  // namespace Platform
