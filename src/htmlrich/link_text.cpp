#include "htmlrich/link_text.h"

#include <limits>
#include <optional>

#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/ui/rich_text.h"

using namespace Platform;

namespace {

const bool registered = RegisterComponent<LinkText>("LinkText");

constexpr std::int32_t verticesPerCharacter = 4;
constexpr std::int32_t vertexLimit = std::numeric_limits<std::int32_t>::max();

struct Anchor {
    std::string_view before, target, text, after;
};

/// The first `<a href=target>text</a>`: the target ends at the first ">", the text at the first "</a>".
std::optional<Anchor> FindAnchor(std::string_view markup) {
    constexpr std::string_view opening = "<a href=", closing = "</a>";
    // An opening holds a blank, so no target runs on past the next one: the search is linear.
    for (auto begin = markup.find(opening); begin != markup.npos; begin = markup.find(opening, begin + 1)) {
        const std::size_t targetBegin = begin + opening.size();
        const std::size_t targetEnd = targetBegin + AnchorTargetLength(markup.substr(targetBegin));
        if (targetEnd == targetBegin || targetEnd == markup.size() || markup[targetEnd] != '>') continue;
        const std::size_t end = markup.find(closing, targetEnd + 1);
        if (end == markup.npos) return std::nullopt;  // nor does any later opening have one
        return Anchor{markup.substr(0, begin), markup.substr(targetBegin, targetEnd - targetBegin),
                      markup.substr(targetEnd + 1, end - targetEnd - 1), markup.substr(end + closing.size())};
    }
    return std::nullopt;
}

/// `count` and four for each character of `text`, but no more than a count can hold. No mesh has that many.
std::int32_t AddVertices(std::int32_t count, std::string_view text) {
    for (; !text.empty(); TakeCodePoint(text)) {
        if (count > vertexLimit - verticesPerCharacter) return vertexLimit;
        count += verticesPerCharacter;
    }
    return count;
}

/// A new line shows in a character's top. Its left edge would not do: two lines may start at the same one.
std::vector<Rect> BoxesOf(const LinkText::HyperlinkInfo& link, const std::vector<Vector2>& vertices) {
    std::vector<Rect> boxes;
    const std::int32_t end = std::min(link.endIndex, std::int32_t(vertices.size()));
    for (std::int32_t i = link.startIndex; i < end - 2; i += verticesPerCharacter) {
        const Vector2 topLeft = vertices[i];
        const Vector2 bottomRight = vertices[i + 2];
        const Rect cell = Rect::FromEdges(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
        if (cell.IsEmpty()) continue;
        if (boxes.empty() || boxes.back().y != cell.y) boxes.emplace_back();
        boxes.back() = boxes.back().Union(cell);
    }
    return boxes;
}

/// Exchanges two texts while it lives.
struct ScopedSwap {
    ScopedSwap(std::string& first, std::string& second) : a(first), b(second) { a.swap(b); }
    ~ScopedSwap() { a.swap(b); }

    std::string& a;
    std::string& b;
};

}  // namespace

void LinkText::SetVerticesDirty() {
    BasicLabel::SetVerticesDirty();
    m_OutputText = GetOutputText(Text());
}

void LinkText::OnPopulateMesh(std::vector<Vector2>& vertices) {
    const ScopedSwap withoutAnchors(m_text, m_OutputText);
    BasicLabel::OnPopulateMesh(vertices);
    for (HyperlinkInfo& link : m_HrefInfos) link.boxes = BoxesOf(link, vertices);
}

void LinkText::OnPointerClick(const PointerEvent& event) {
    Layout();  // the text may have changed since it was last drawn
    const Vector2 point = Placement::Of(Owner()).ToLocal(event.position);
    for (const HyperlinkInfo& link : m_HrefInfos) {
        for (const Rect& box : link.boxes) {
            if (box.Contains(point)) return GetApplication().openUrl(link.name);
        }
    }
}

std::string LinkText::GetOutputText(const std::string& outputText) {
    m_HrefInfos.clear();
    std::string shown;
    std::int32_t vertexCount = 0;
    std::string_view rest = outputText;
    for (auto anchor = FindAnchor(rest); anchor; anchor = FindAnchor(rest)) {
        const std::int32_t start = AddVertices(vertexCount, anchor->before);
        vertexCount = AddVertices(start, anchor->text);
        m_HrefInfos.push_back({start, vertexCount - 1, std::string(Unquoted(anchor->target))});
        shown.append(anchor->before).append(anchor->text);
        rest = anchor->after;
    }
    return shown.append(rest);
}
