#include "htmlrich/link_text.h"

#include <re2/re2.h>

#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"

using namespace Platform;

namespace {

const bool registered = RegisterComponent<LinkText>("LinkText");

constexpr std::int32_t verticesPerCharacter = 4;

/// Gives the text before the anchor, its target and its text.
const RE2& HrefRegex() {
    static const RE2 s_HrefRegex(R"((\C*?)<a href=([^>\s\v\x{85}\p{Z}]+)>(\C*?)</a>)");
    return s_HrefRegex;
}

std::int32_t CountVertices(std::string_view text) {
    std::int32_t count = 0;
    for (; !text.empty(); TakeCodePoint(text)) count += verticesPerCharacter;
    return count;
}

/// A new line shows in a character's top. Its left edge would not do: two lines may start at the same one.
std::vector<Rect> BoxesOf(const LinkText::HyperlinkInfo& link, const std::vector<Vector2>& vertices) {
    std::vector<Rect> boxes;
    const std::int32_t end = std::min(link.endIndex, std::int32_t(vertices.size()));
    for (std::int32_t i = link.startIndex; i + 2 < end; i += verticesPerCharacter) {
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
    re2::StringPiece rest(outputText);
    for (std::string before, target, text; RE2::Consume(&rest, HrefRegex(), &before, &target, &text);) {
        const std::int32_t start = vertexCount + CountVertices(before);
        vertexCount = start + CountVertices(text);
        m_HrefInfos.push_back({start, vertexCount - 1, std::string(Unquoted(target))});
        shown.append(before).append(text);
    }
    return shown.append(rest.begin(), rest.end());
}
