// The names that the converter reads and writes, and the text sizes that it gives.
#pragma once

#include <algorithm>
#include <string_view>

namespace HtmlRich::HtmlTagName {

// Tags of the input. "p" and "br" are output properties too.
inline constexpr std::string_view HTML_TAG_A = "a";
inline constexpr std::string_view HTML_TAG_P = "p";
inline constexpr std::string_view HTML_TAG_U = "u";
inline constexpr std::string_view HTML_TAG_S = "s";
inline constexpr std::string_view HTML_TAG_EM = "em";
inline constexpr std::string_view HTML_TAG_BR = "br";
inline constexpr std::string_view HTML_TAG_STRONG = "strong";
inline constexpr std::string_view HTML_TAG_SPAN = "span";
inline constexpr std::string_view HTML_TAG_H1 = "h1";
inline constexpr std::string_view HTML_TAG_H2 = "h2";
inline constexpr std::string_view HTML_TAG_H3 = "h3";
inline constexpr std::string_view HTML_TAG_H4 = "h4";
inline constexpr std::string_view HTML_TAG_H5 = "h5";
inline constexpr std::string_view HTML_TAG_H6 = "h6";

// Attributes. "href" is an output property too.
inline constexpr std::string_view HTML_STYLE = "style";
inline constexpr std::string_view HTML_CLASS = "class";
inline constexpr std::string_view HTML_HREF = "href";

// The editor's classes. Those for alignment are output properties too.
inline constexpr std::string_view HTML_CLASS_ALIGN_LEFT = "ql-align-left";
inline constexpr std::string_view HTML_CLASS_ALIGN_CENTER = "ql-align-center";
inline constexpr std::string_view HTML_CLASS_ALIGN_RIGHT = "ql-align-right";
inline constexpr std::string_view HTML_CLASS_SIZE_SMALL = "ql-size-small";
inline constexpr std::string_view HTML_CLASS_LARGE_NAME = "ql-size-large";
inline constexpr std::string_view HTML_CLASS_HUGE_NAME = "ql-size-huge";

// Output properties that are written as tags of the same name. "color" is a style too.
inline constexpr std::string_view RICH_TEXT_TAG_B = "b";
inline constexpr std::string_view RICH_TEXT_TAG_I = "i";
inline constexpr std::string_view RICH_TEXT_TAG_U = "u";
inline constexpr std::string_view RICH_TEXT_TAG_S = "s";
inline constexpr std::string_view RICH_TEXT_TAG_COLOR = "color";
inline constexpr std::string_view RICH_TEXT_TAG_SIZE = "size";

// Styles of the input, despite their prefix.
inline constexpr std::string_view RICH_TEXT_TAG_ALIGN = "text-align";
inline constexpr std::string_view RICH_TEXT_TAG_FONT_SIZE = "font-size";

inline constexpr std::string_view ADVANCED_RICH_TEXT_TAG_ALIGN = "align";

inline constexpr std::string_view htmlSizeH1 = "26";
inline constexpr std::string_view htmlSizeH2 = "24";
inline constexpr std::string_view htmlSizeH3 = "22";
inline constexpr std::string_view htmlSizeH4 = "20";
inline constexpr std::string_view htmlSizeH5 = "18";
inline constexpr std::string_view htmlSizeH6 = "16";
inline constexpr std::string_view htmlSizeQlSizeSmall = "16";
inline constexpr std::string_view htmlSizeQlSizeLarge = "20";
inline constexpr std::string_view htmlSizeQlSizeHuge = "22";

inline constexpr std::string_view alignmentClasses[] = {HTML_CLASS_ALIGN_LEFT, HTML_CLASS_ALIGN_CENTER,
                                                        HTML_CLASS_ALIGN_RIGHT};

constexpr bool IsAlignmentClass(std::string_view name) {
    return std::ranges::count(alignmentClasses, name) != 0;
}

/// "left", "center" or "right".
constexpr std::string_view AlignmentSide(std::string_view alignmentClass) {
    return alignmentClass.substr(alignmentClass.rfind('-') + 1);
}

}  // namespace HtmlRich::HtmlTagName
