// The label for the advanced markup dialect, with an outline, an underlay and links. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/material.h"

namespace Platform {

class AdvancedLabel : public Label {
public:
    static constexpr const char* underlayColorProperty = "_UnderlayColor";
    /// In tenths of the font size; to the right and downwards.
    static constexpr const char* underlayOffsetXProperty = "_UnderlayOffsetX";
    static constexpr const char* underlayOffsetYProperty = "_UnderlayOffsetY";

    /// The material that it is drawn with, which holds the underlay. Null until it is first drawn.
    Material* CurrentMaterial() { return m_material ? &*m_material : nullptr; }

    const std::vector<RichText::Link>& Links() { return Layout().Content().links; }
    /// The index in `Links` of the link at a point of the screen; -1 when none is there.
    int FindLinkAt(Vector2 screenPoint);

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override;

    Color32 outlineColor{0, 0, 0, 255};
    /// From 0 to 1, where 1 is a quarter of the font size.
    float outlineWidth = 0;

protected:
    void Bind(TemplateFields& fields) override;

private:
    void Rebuild() final { BuildLayout(MarkupDialect::Advanced); }
    TextEffects Effects() const final;

    std::optional<Material> m_material;
};

}  // namespace Platform
