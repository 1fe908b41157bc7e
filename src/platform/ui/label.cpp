/*
 * Keeps a label's layout and rebuilds it only when something it was built from has changed. Draw
 * and Layout both go through Refresh, which calls the subclass's Rebuild, and that calls
 * BuildLayout.
 */
#include "platform/ui/label.h"

#include "platform/ui/choice.h"

namespace Platform {

void Label::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    SetVerticesDirty();
}

const TextLayout& Label::Layout() {
    Refresh(Placement::Of(Owner()).size);
    return *m_layout;
}

void Label::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    Refresh(placement.size);
    items.push_back({TextShape{.layout = m_layout, .color = color, .effects = Effects()}, placement});
}

void Label::Bind(TemplateFields& fields) {
    using enum TextAlignment;
    Graphic::Bind(fields);
    fields.Read("fontSize", fontSize);
    fields.Read("bold", bold);
    fields.Read("richText", richText);
    ReadChoice(fields, "alignment", alignment,
               {{"topLeft", TopLeft},
                {"top", Top},
                {"topRight", TopRight},
                {"left", Left},
                {"center", Center},
                {"right", Right},
                {"bottomLeft", BottomLeft},
                {"bottom", Bottom},
                {"bottomRight", BottomRight}});
    std::string text;
    fields.Read("text", text);
    SetText(std::move(text));
}

const TextLayout& Label::BuildLayout(MarkupDialect dialect) {
    // A new layout each time, not a change to the old one, which items drawn earlier may still
    // share.
    m_layout = std::make_shared<TextLayout>(ParseRichText(m_text, richText ? dialect : MarkupDialect::None),
                                            m_format);
    return *m_layout;
}

void Label::Refresh(Vector2 size) {
    const TextFormat format{fontSize, bold, alignment, size};
    if (!m_dirty && format == m_format && richText == m_builtAsRichText) return;
    // Stored before Rebuild, as BuildLayout reads m_format.
    m_format = format;
    m_builtAsRichText = richText;
    Rebuild();
    // Draw and Layout need a layout, so if Rebuild has never made one, the text is laid out
    // without markup.
    if (!m_layout) BuildLayout(MarkupDialect::None);
    // Cleared last, so a text set within Rebuild does not cause another rebuild at the next call.
    m_dirty = false;
}

}  // namespace Platform
