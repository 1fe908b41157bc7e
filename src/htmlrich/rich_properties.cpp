/*
 * Gathers an element's output properties from its tag name, classes, styles and link target.
 * Tables translate tags and classes, while styles are parsed by value. All sources write into one
 * map with `Set`, so a later one replaces the value of an earlier one but keeps its place: a
 * heading with a font size in its style ends up with the style's size. The order of the keys
 * matters, since it decides how the tags nest.
 */
#include "htmlrich/rich_properties.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "htmlrich/html_error.h"
#include "htmlrich/html_tag_name.h"
#include "platform/core/log.h"

using namespace Platform;
using namespace HtmlRich::HtmlTagName;

namespace HtmlRich {
namespace {

struct Rule {
    std::string_view name;
    /// Empty for a name that is accepted and changes nothing.
    std::string_view key;
    // Empty where the key alone says enough, as for alignments.
    std::string_view value;
};

// The "" row is for the root, which has no name and would otherwise be logged as unsupported.
constexpr Rule tagRules[] = {
    {HTML_TAG_P, HTML_TAG_P, "\n"},
    {HTML_TAG_BR, HTML_TAG_BR, "\n"},
    {HTML_TAG_STRONG, RICH_TEXT_TAG_B},
    {HTML_TAG_EM, RICH_TEXT_TAG_I},
    {HTML_TAG_S, RICH_TEXT_TAG_S},
    {HTML_TAG_SPAN},
    {HTML_TAG_A},
    {HTML_TAG_U},
    {""},
    {HTML_TAG_H1, RICH_TEXT_TAG_SIZE, htmlSizeH1},
    {HTML_TAG_H2, RICH_TEXT_TAG_SIZE, htmlSizeH2},
    {HTML_TAG_H3, RICH_TEXT_TAG_SIZE, htmlSizeH3},
    {HTML_TAG_H4, RICH_TEXT_TAG_SIZE, htmlSizeH4},
    {HTML_TAG_H5, RICH_TEXT_TAG_SIZE, htmlSizeH5},
    {HTML_TAG_H6, RICH_TEXT_TAG_SIZE, htmlSizeH6},
};

// An alignment class is its own key, so the markup step can tell the side from it. The "" row lets
// an empty class name pass without a log entry.
constexpr Rule classRules[] = {
    {HTML_CLASS_SIZE_SMALL, RICH_TEXT_TAG_SIZE, htmlSizeQlSizeSmall},
    {HTML_CLASS_LARGE_NAME, RICH_TEXT_TAG_SIZE, htmlSizeQlSizeLarge},
    {HTML_CLASS_HUGE_NAME, RICH_TEXT_TAG_SIZE, htmlSizeQlSizeHuge},
    {HTML_CLASS_ALIGN_LEFT, HTML_CLASS_ALIGN_LEFT},
    {HTML_CLASS_ALIGN_CENTER, HTML_CLASS_ALIGN_CENTER},
    {HTML_CLASS_ALIGN_RIGHT, HTML_CLASS_ALIGN_RIGHT},
    {""},
};

/// A label's size is this much above the editor's size in pixels.
constexpr std::int64_t fontSizeOffset = 15;

/// False when no rule has that name.
bool ApplyRule(std::span<const Rule> rules, std::string_view name, PropMap& out) {
    const auto rule = std::ranges::find(rules, name, &Rule::name);
    if (rule == rules.end()) return false;
    if (!rule->key.empty()) out.Set(rule->key, rule->value);
    return true;
}

void MapClasses(std::string_view classes, PropMap& out) {
    for (const std::string_view name : Split(classes, ';')) {
        if (!ApplyRule(classRules, name, out)) Log::Error("Not support class name [{}]", name);
    }
}

// The runs are views into `text`, which has to outlive them. "rgb(230,0,10)" gives "230", "0" and
// "10".
std::vector<std::string_view> DigitRuns(std::string_view text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string_view> runs;
    for (auto at = text.begin(); (at = std::find_if(at, text.end(), isDigit)) != text.end();) {
        const auto begin = at;
        at = std::find_if_not(begin, text.end(), isDigit);
        runs.emplace_back(begin, at);
    }
    return runs;
}

void MapColor(std::string_view value, PropMap& out) {
    const auto runs = DigitRuns(value);
    // "rgba(230,0,10,0.5)" is turned down here: the point splits its last number, which makes five
    // runs.
    if (runs.size() != 3) return Log::Error("Color format error [{}]", value);

    std::string color = "#";
    for (const std::string_view run : runs) {
        const auto component = ParseInteger<std::int32_t>(run);
        // A run holds nothing but digits, so parsing can fail only because the number is too
        // large.
        if (!component) throw HtmlError(fmt::format("the colour component {} is too large", run));
        // Padding keeps small components at two digits: 230, 0 and 10 become "#E6000A".
        color += fmt::format("{:02X}", *component);
    }
    out.Set(RICH_TEXT_TAG_COLOR, color);
}

/// All but the last two characters, whatever they are.
std::string_view WithoutUnit(std::string_view size) {
    int characters = 0;
    for (std::size_t end = size.size(); end-- > 0;) {
        // In UTF-8 the bytes that continue a character have 10 as their top bits, so they are not
        // counted. "18px" gives "18", and a single character never reaches the count of two and
        // throws.
        const bool startsCharacter = (size[end] & 0xC0) != 0x80;
        if (startsCharacter && ++characters == 2) return size.substr(0, end);
    }
    throw HtmlError(fmt::format("the font size \"{}\" is too short to have a unit", size));
}

void MapFontSize(std::string_view value, PropMap& out) {
    const auto size = ParseInteger<std::int32_t>(WithoutUnit(value));
    if (!size) throw HtmlError(fmt::format("the font size \"{}\" is not a whole number with a unit", value));
    // "18px" becomes 33. The offset has 64 bits, so the sum cannot overflow even for the largest
    // 32-bit size.
    out.Set(RICH_TEXT_TAG_SIZE, std::to_string(*size + fontSizeOffset));
}

void MapStyle(std::string_view name, std::string_view value, PropMap& out) {
    if (name == RICH_TEXT_TAG_COLOR) {
        MapColor(value, out);
    } else if (name == RICH_TEXT_TAG_FONT_SIZE) {
        MapFontSize(value, out);
    } else if (name == RICH_TEXT_TAG_ALIGN) {
        for (const std::string_view alignment : alignmentClasses) {
            // The class name becomes the key, so a style and a class for the same side give the
            // same property. A value that fits no side adds nothing and is not logged.
            if (AlignmentSide(alignment) == value) out.Set(alignment, "");
        }
    } else {
        Log::Error("Not support style name [{}]", name);
    }
}

void MapStyles(std::string styles, PropMap& out) {
    // `styles` is a copy that may be changed. The blanks must go before the split, as the pieces
    // are views into this string.
    std::erase(styles, ' ');
    auto pieces = Split(styles, ';');
    // Malformed pieces are logged and dropped before any style is mapped. "a:b:c" has two colons
    // and goes; an empty piece, as after a last semicolon, goes silently.
    std::erase_if(pieces, [](std::string_view piece) {
        const bool isPair = std::ranges::count(piece, ':') == 1;
        if (!isPair && !piece.empty()) Log::Error("Style format error [{}]", piece);
        return !isPair;
    });
    for (const std::string_view piece : pieces) {
        // Exactly one colon is left in each piece, so the search cannot fail.
        const std::size_t colon = piece.find(':');
        MapStyle(piece.substr(0, colon), piece.substr(colon + 1), out);
    }
}

}  // namespace

PropMap ToRichProperties(std::string_view tagName, const PropMap& attributes) {
    PropMap out;
    // An unknown tag adds nothing itself, but its classes, styles and link still count.
    if (!ApplyRule(tagRules, tagName, out)) Log::Error("Not support html tag name [{}]", tagName);
    if (const std::string* classes = attributes.Find(HTML_CLASS)) MapClasses(*classes, out);
    if (const std::string* styles = attributes.Find(HTML_STYLE)) MapStyles(*styles, out);
    // Added last, so the link's tags enclose those of all other properties.
    if (const std::string* target = attributes.Find(HTML_HREF)) out.Set(HTML_HREF, *target);
    return out;
}

}  // namespace HtmlRich
