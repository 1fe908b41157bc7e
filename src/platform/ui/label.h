// What the two kinds of text label share. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/graphic.h"

namespace Platform {

class Label : public Graphic {
public:
    /// With its markup.
    const std::string& Text() const { return m_text; }
    /// Costs nothing when the text is the same.
    void SetText(std::string text);

    /// Marks the geometry for rebuilding. Called whenever the text has changed, by a template too.
    virtual void SetVerticesDirty() { m_dirty = true; }
    /// Rebuilds the geometry first if the text, the format or the rectangle has changed.
    const TextLayout& Layout();

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override;

    float fontSize = 36;
    bool bold = false;
    TextAlignment alignment = TextAlignment::Center;
    /// When false, markup is shown as it is written.
    bool richText = true;

protected:
    void Bind(TemplateFields& fields) override;

    /// Must call `BuildLayout`.
    virtual void Rebuild() = 0;
    /// Lays `m_text` out; the result is what the label shows from now on.
    const TextLayout& BuildLayout(MarkupDialect dialect);
    virtual TextEffects Effects() const { return {}; }

    std::string m_text;

private:
    void Refresh(Vector2 size);

    std::shared_ptr<const TextLayout> m_layout;
    TextFormat m_format;
    bool m_builtAsRichText = true;
    bool m_dirty = true;
};

}  // namespace Platform
