/*
 * Turns markup into plain text, style runs, links and a map from markup characters to text
 * offsets. A first pass finds the tags and pairs them; those left without a partner are dropped
 * from the list and so pass through as text. The builder is then fed text and paired tags
 * alternately, in markup order, and its per-kind stacks of open tags decide each run's style. Tags
 * hold views into the caller's markup, while the result owns its strings.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <array>

#include "platform/core/text.h"

namespace Platform {
namespace {

using Role = RichText::SourceCharacter::Role;

// The order matters: values index `tagNames` and the per-kind stacks, and `ReadValue` takes
// everything up to `Strikethrough` as a tag without a value.
enum Kind { Bold, Italic, Underline, Strikethrough, Size, Tint, Align, Link, Anchor, KindCount };
constexpr std::array<std::string_view, KindCount> tagNames = {"b",     "i",     "u",    "s", "size",
                                                              "color", "align", "link", "a"};

struct Tag {
    Kind kind;
    bool opens;
    /// Within the markup, brackets included.
    std::string_view written;
    std::string_view value;
    /// Holds the value of a size, colour or alignment.
    TextStyle style;
    bool paired = false;
};

std::optional<Kind> FindKind(std::string_view name, MarkupDialect dialect) {
    // An unknown name makes the search stop at the end of the array, whose index equals
    // `KindCount`.
    const auto kind = static_cast<Kind>(std::ranges::find(tagNames, name) - tagNames.begin());
    const bool advancedOnly = kind == Align || kind == Link;
    if (kind == KindCount || (dialect == MarkupDialect::Basic ? advancedOnly : kind == Anchor))
        return std::nullopt;
    return kind;
}

std::optional<LineAlignment> ParseAlignment(std::string_view value) {
    if (value == "left") return LineAlignment::Left;
    if (value == "center") return LineAlignment::Center;
    if (value == "right") return LineAlignment::Right;
    return std::nullopt;
}

/// `rest` is what follows the name of an opening tag. False when that kind of tag does not take it.
bool ReadValue(std::string_view rest, Tag& tag) {
    if (tag.kind <= Strikethrough) return rest.empty();
    const std::string_view lead = tag.kind == Anchor ? " href=" : "=";
    if (!rest.starts_with(lead)) return false;
    tag.value = rest.substr(lead.size());
    const std::string_view bare = Unquoted(tag.value);
    // The value must be a target from end to end, so white space within it refuses the tag. Quotes
    // stay part of it.
    if (tag.kind == Anchor) return !tag.value.empty() && AnchorTargetLength(tag.value) == tag.value.size();
    if (tag.kind == Size) tag.style.size = ParseInteger<std::int16_t>(bare);
    if (tag.kind == Tint) tag.style.color = ParseColor(bare);
    if (tag.kind == Align) tag.style.alignment = ParseAlignment(bare);
    // A size, colour or alignment that did not parse leaves the style at its default, which
    // refuses the tag. A link takes any value, even an empty one.
    return tag.kind == Link || tag.style != TextStyle{};
}

std::optional<Tag> ParseTag(std::string_view written, MarkupDialect dialect) {
    const bool opens = !written.starts_with("</");
    const std::string_view inside = written.substr(0, written.size() - 1).substr(opens ? 1 : 2);
    // A closing tag's whole inside is its name, so "</b >" is not recognised and stays text.
    const std::string_view name = opens ? inside.substr(0, inside.find_first_of("= ")) : inside;
    const auto kind = FindKind(name, dialect);
    if (!kind) return std::nullopt;
    Tag tag{*kind, opens, written};
    if (opens && !ReadValue(inside.substr(name.size()), tag)) return std::nullopt;
    return tag;
}

/// Each kind is paired on its own, so tags of different kinds may overlap.
std::vector<Tag> FindPairedTags(std::string_view markup, MarkupDialect dialect) {
    std::vector<Tag> tags;
    // Indices into `tags` rather than pointers, since `tags` may reallocate as it grows.
    std::array<std::vector<std::size_t>, KindCount> open;
    for (auto begin = markup.find('<'); begin != markup.npos; begin = markup.find('<', begin + 1)) {
        const auto end = markup.find_first_of("<>", begin + 1);
        // In "a < b <i>" the first bracket meets another "<" before any ">", so it is text and the
        // search resumes at the next one.
        if (end == markup.npos || markup[end] == '<') continue;
        auto tag = ParseTag(markup.substr(begin, end + 1 - begin), dialect);
        if (!tag) continue;
        auto& unclosed = open[tag->kind];
        if (tag->opens) {
            unclosed.push_back(tags.size());
        } else if (!unclosed.empty()) {
            // The nearest unclosed opening tag is taken: in "<b>x<b>y</b>" the second pairs and
            // the first stays text.
            tag->paired = tags[unclosed.back()].paired = true;
            unclosed.pop_back();
        }
        tags.push_back(*tag);
    }
    std::erase_if(tags, [](const Tag& tag) { return !tag.paired; });
    return tags;
}

class Builder {
public:
    void AddText(std::string_view text) {
        const std::size_t begin = m_result.text.size();
        while (!text.empty()) AddCharacter(text);
        // Styles change only at tags, so one run covers the whole stretch; an empty stretch adds
        // none.
        if (m_result.text.size() > begin) m_result.runs.push_back({begin, m_result.text.size(), Style()});
    }

    void AddTag(const Tag& tag) {
        const std::size_t position = m_result.text.size();
        for (std::string_view rest = tag.written; !rest.empty(); TakeCodePoint(rest))
            m_result.source.push_back({tag.opens ? Role::OpeningTag : Role::ClosingTag, position});
        auto& open = m_open[tag.kind];
        if (tag.opens) {
            open.push_back({tag.style, m_result.links.size()});
            if (tag.kind == Link) m_result.links.push_back({position, position, std::string(tag.value)});
        } else {
            // The stack cannot be empty here, because only paired tags arrive and each opening one
            // comes before its partner.
            if (tag.kind == Link) m_result.links[open.back().linkIndex].end = position;
            open.pop_back();
        }
    }

    RichText Finish() { return std::move(m_result); }

private:
    struct OpenTag {
        TextStyle style;
        std::size_t linkIndex = 0;
    };

    void AddCharacter(std::string_view& text) {
        // Recorded before anything is appended, so the position is where the character starts.
        m_result.source.push_back({Role::Shown, m_result.text.size()});
        const char* const start = text.data();
        const char32_t character = TakeCodePoint(text);
        const bool isControl = character < ' ' || (character >= 0x7f && character < 0xa0);
        if (character == U'\uFFFD') {
            // Written out afresh instead of copied, so malformed bytes that decode to this
            // character do not reach the text.
            m_result.text += "\uFFFD";
        } else if (isControl && character != '\n' && character != '\t') {
            m_result.text += ' ';
        } else {
            m_result.text.append(start, text.data());
        }
    }

    TextStyle Innermost(Kind kind) const {
        // Closing an inner tag brings the outer value back: in
        // "<size=20>a<size=30>b</size>c</size>", c has size 20 again.
        return m_open[kind].empty() ? TextStyle{} : m_open[kind].back().style;
    }

    TextStyle Style() const {
        return {.bold = !m_open[Bold].empty(),
                .italic = !m_open[Italic].empty(),
                .underline = !m_open[Underline].empty(),
                .strikethrough = !m_open[Strikethrough].empty(),
                .size = Innermost(Size).size,
                .color = Innermost(Tint).color,
                .alignment = Innermost(Align).alignment};
    }

    RichText m_result;
    std::array<std::vector<OpenTag>, KindCount> m_open;
};

}  // namespace

std::string_view Unquoted(std::string_view value) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    const bool quoted = value.size() >= 2 && value.starts_with('"') && value.ends_with('"');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

std::size_t AnchorTargetLength(std::string_view text) {
    std::string_view rest = text;
    // `next` runs one character ahead of `rest`, so the character that stops the loop is not
    // counted: "ab>c" gives 2.
    for (std::string_view next = rest; !rest.empty(); rest = next) {
        const char32_t character = TakeCodePoint(next);
        if (character == U'>' || IsWhiteSpace(character)) break;
    }
    return text.size() - rest.size();
}

RichText ParseRichText(std::string_view markup, MarkupDialect dialect) {
    Builder builder;
    if (dialect != MarkupDialect::None) {
        for (const Tag& tag : FindPairedTags(markup, dialect)) {
            // Measured from the shrinking `markup`, which still points into the same buffer as the
            // tags. For "<b>x</b>" it is 0, then 1 once the first three bytes are gone.
            const auto before = static_cast<std::size_t>(tag.written.data() - markup.data());
            builder.AddText(markup.substr(0, before));
            builder.AddTag(tag);
            markup.remove_prefix(before + tag.written.size());
        }
    }
    // What follows the last tag, or the entire markup if there was none or the dialect is `None`.
    builder.AddText(markup);
    return builder.Finish();
}

}  // namespace Platform
