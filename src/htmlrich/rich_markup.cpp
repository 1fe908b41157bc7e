/*
 * Writes the tags of one property at a time. `KindOf` sorts a key into a kind, and `Open` and
 * `Close` both switch on it, so the two ends of a pair follow the same choice and have to be
 * changed together.
 */
#include "htmlrich/rich_markup.h"

#include "htmlrich/html_tag_name.h"
#include "platform/core/log.h"

using namespace Platform;
using namespace HtmlRich::HtmlTagName;

namespace HtmlRich {
namespace {

// A switch is a bare tag, a valued one carries its value in the tag, and a line break is plain
// text with nothing to close.
enum class Kind { Switch, Valued, LineBreak, Link, Alignment, Unknown };

Kind KindOf(std::string_view key) {
    if (key == RICH_TEXT_TAG_B || key == RICH_TEXT_TAG_I || key == RICH_TEXT_TAG_U ||
        key == RICH_TEXT_TAG_S) {
        return Kind::Switch;
    }
    if (key == RICH_TEXT_TAG_SIZE || key == RICH_TEXT_TAG_COLOR) return Kind::Valued;
    if (key == HTML_TAG_P || key == HTML_TAG_BR) return Kind::LineBreak;
    if (key == HTML_HREF) return Kind::Link;
    return IsAlignmentClass(key) ? Kind::Alignment : Kind::Unknown;
}

template <typename... Pieces>
void Append(std::string& out, const Pieces&... pieces) {
    (out.append(pieces), ...);
}

void Open(bool advanced, std::string_view key, std::string_view value, std::int32_t depth, std::string& out) {
    switch (KindOf(key)) {
        case Kind::Switch:
            return Append(out, "<", key, ">");
        case Kind::Valued:
            return Append(out, "<", key, "=", value, ">");
        case Kind::LineBreak:
            // The value is itself the text to write, and the tag rules set it to a newline. A
            // basic paragraph at depth 1 gets its newline without the value being read.
            return Append(out, !advanced && key == HTML_TAG_P && depth == 1 ? "\n" : value);
        case Kind::Link:
            if (advanced) return Append(out, "<color=blue><u><link=", value, ">");
            // `LinkText` reads anchors of this form and takes the double quotes off again.
            return Append(out, "<a href=\"", value, "\"><color=blue>");
        case Kind::Alignment:
            // The side comes from the key, as an alignment property has the class name for its key
            // and an empty value.
            if (advanced) Append(out, "<", ADVANCED_RICH_TEXT_TAG_ALIGN, "=", AlignmentSide(key), ">");
            return;
        case Kind::Unknown:
            // Nothing is logged here, because `Close` reports the same property and one message is
            // enough.
            return;
    }
}

void Close(bool advanced, std::string_view key, std::string& out) {
    switch (KindOf(key)) {
        case Kind::Switch:
        case Kind::Valued:
            return Append(out, "</", key, ">");
        case Kind::LineBreak:
            return;
        case Kind::Link:
            return Append(out, advanced ? "</link></u></color>" : "</color></a>");
        case Kind::Alignment:
            if (advanced) return Append(out, "</", ADVANCED_RICH_TEXT_TAG_ALIGN, ">");
            return Log::Warning("UI不支持富文本对齐标签,可以使用多Text来实现对齐");
        case Kind::Unknown:
            if (advanced) return Log::Error("Not support rich tag name [{}]", key);
            return Log::Error("Not support ui tag name [{}]", key);
    }
}

}  // namespace

void OpenMarkup(Dialect dialect, const PropMap& properties, std::int32_t depth, std::string& out) {
    const TextPairs& entries = properties.Entries();
    // Backwards here and forwards in `CloseMarkup`, so that the tags nest: properties 1, 2, 3 open
    // as 3, 2, 1 and close as 1, 2, 3.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        Open(dialect == Dialect::Advanced, entry->first, entry->second, depth, out);
    }
}

void CloseMarkup(Dialect dialect, const PropMap& properties, std::string& out) {
    for (const auto& entry : properties.Entries()) Close(dialect == Dialect::Advanced, entry.first, out);
}

}  // namespace HtmlRich
