// Gives the advanced label on the same object an outline and an underlay of its own. The setters only
// record their values; the next frame applies them. Main thread only.
#pragma once

#include <cstdint>

#include "platform/ui/advanced_label.h"

namespace Patch {

class TextOutlinePropertyHelper : public Platform::Component {
public:
    void SetOutline(Platform::Color color, float thickness);
    /// The vertical offset comes first.
    void SetUnderlay(Platform::Color color, float offsetY, float offsetX);

    /// Applies a waiting outline now.
    void RefreshOutline();
    /// Applies the outline now, waiting or not.
    void setOutlinePropertys();
    /// At once. Throws `std::out_of_range` unless it is the number of a `TextAlignment`.
    void SetAlignment(std::int32_t alignment);

    Platform::Color outlineColor;
    float outlineThickness = 0;

protected:
    void Bind(Platform::TemplateFields& fields) override;
    void Awake() override;
    void Update() override;

private:
    Platform::AdvancedLabel& Label() const;
    void RefreshUnderlay();

    Platform::Color UnderlayColor{0, 0, 0, 0};
    float UnderlayOffsetY = 0;
    float UnderlayOffsetX = 0;
    bool underlayDirty = false;
    bool outlineDirty = false;
};

}  // namespace Patch
