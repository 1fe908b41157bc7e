// Fills its object's rectangle with a colour, a gradient or a picture. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/graphic.h"

namespace Platform {

class Image final : public Graphic {
public:
    /// Shown in place of the colour, whose alpha still applies.
    void SetPicture(std::shared_ptr<const Picture> picture);

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override;
    bool BlocksPointer() const override { return raycastTarget && color.a > 0; }

    /// Where a gradient from `color` ends. Its alpha is multiplied by that of `color`, so fades apply.
    std::optional<Color> gradientEnd;
    /// The gradient runs from left to right instead of from top to bottom.
    bool horizontal = false;
    float cornerRadius = 0;
    bool raycastTarget = true;
    /// Multiplies the colours; a button sets it for its pressed and disabled looks.
    Color tint;

protected:
    void Bind(TemplateFields& fields) override;

private:
    std::shared_ptr<const Picture> m_picture;
    bool m_pictureIsOpaque = false;
};

}  // namespace Platform
