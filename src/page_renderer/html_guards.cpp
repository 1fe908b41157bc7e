/*
 * Alters or refuses a page before the costly work on it. WithoutForeignElements edits the raw
 * text, CheckMarkup walks a temporary gumbo tree, and CheckLayoutCost walks litehtml's own
 * elements, as display and float depend on the styles. Both walks are recursive and throw at the
 * first excess.
 */
#include "page_renderer/html_guards.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <stdexcept>

#include "platform/core/text.h"

namespace Platform {
namespace {

// The root has depth 0, so 200 elements within each other pass and one more is refused.
constexpr int deepestNesting = 200;
constexpr int deepestTablesAndFloats = 8;
constexpr long widestCell = 1000;

void CheckNode(const GumboNode& node, int depth) {
    if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE) return;
    if (depth == deepestNesting) throw std::runtime_error("its elements are nested too deeply");
    const GumboElement& element = node.v.element;
    if (const GumboAttribute* const span = gumbo_get_attribute(&element.attributes, "colspan")) {
        // A value without a leading number gives 0 and passes. One beyond the range of long comes
        // back as the nearest limit and is refused.
        const long columns = std::strtol(span->value, nullptr, 10);
        if (columns < -widestCell || columns > widestCell) throw std::runtime_error("a cell is too wide");
    }
    for (const void* child : std::span(element.children.data, element.children.length)) {
        CheckNode(*static_cast<const GumboNode*>(child), depth + 1);
    }
}

void CheckBox(const litehtml::element& box, int depth) {
    // A floated cell counts once. The depth is a copy, so siblings do not add up: eight cells
    // within each other pass, a ninth throws.
    if (box.get_display() == litehtml::display_table_cell || box.get_float() != litehtml::float_none) ++depth;
    if (depth > deepestTablesAndFloats)
        throw std::runtime_error("its tables or floats are nested too deeply");
    for (std::size_t i = 0; i < box.get_children_count(); ++i) {
        CheckBox(*box.get_child(static_cast<int>(i)), depth);
    }
}

}  // namespace

std::string WithoutForeignElements(std::string_view html) {
    std::string result;
    while (!html.empty()) {
        result += html.front();
        html.remove_prefix(1);
        // Opening and closing tags are both renamed, whatever the case of their letters, so that
        // they still match.
        if (!result.ends_with('<') && !result.ends_with("</")) continue;
        for (const std::string_view name : {"svg", "math"}) {
            if (ToLower(html.substr(0, name.size())) != name) continue;
            result += "noembed";
            html.remove_prefix(name.size());
        }
    }
    return result;
}

void CheckMarkup(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    // Refers to the options, which must therefore outlive the tree. The tree is freed even when
    // CheckNode throws.
    const auto destroy = [&](GumboOutput* output) { gumbo_destroy_output(&options, output); };
    const std::unique_ptr<GumboOutput, decltype(destroy)> tree(
        gumbo_parse_with_options(&options, html.data(), html.size()), destroy);
    CheckNode(*tree->root, 0);
}

void CheckLayoutCost(const litehtml::element& root) {
    CheckBox(root, 0);
}

}  // namespace Platform
