// The labels' markup, taken apart into plain text and styles. Any thread; it needs no engine.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/color.h"

namespace Platform {

/// Both know b, i, u, s, size and color. Basic adds `<a href=...>`; advanced adds align and link.
enum class MarkupDialect { None, Basic, Advanced };

enum class LineAlignment { Left, Center, Right };

/// What is absent is left to the label.
struct TextStyle {
    bool bold = false, italic = false, underline = false, strikethrough = false;
    std::optional<float> size;
    std::optional<Color> color;
    std::optional<LineAlignment> alignment;

    bool operator==(const TextStyle&) const = default;
};

/// Every position is a byte offset into `text`.
struct RichText {
    struct Run {
        std::size_t begin, end;
        TextStyle style;
    };
    struct Link {
        std::size_t begin, end;
        /// What stands between the "=" and the ">".
        std::string id;
    };
    struct SourceCharacter {
        enum class Role { Shown, OpeningTag, ClosingTag };
        Role role;
        /// For a part of a tag, the length of the text before it.
        std::size_t position;
    };

    /// Valid UTF-8 without control characters other than tab and line feed.
    std::string text;
    /// In order, and together the whole of `text`.
    std::vector<Run> runs;
    /// In the order of their opening tags.
    std::vector<Link> links;
    /// One for each character of the markup, as `TakeCodePoint` counts them.
    std::vector<SourceCharacter> source;
};

/// A tag's value without the one pair of double quotes that may stand around it.
std::string_view Unquoted(std::string_view value);

/// How much of the start of `text` may belong to the target of a basic anchor, "<a href=TARGET>": all up to
/// the first ">" or white space of any kind. A target is not empty. `LinkText` follows the same rule.
std::size_t AnchorTargetLength(std::string_view text);

/// Takes any bytes, in time proportional to their count. A tag that is unknown, has a bad value or lacks its
/// partner stays in the text as written.
RichText ParseRichText(std::string_view markup, MarkupDialect dialect);

}  // namespace Platform
