// The base of the components that draw. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/color.h"
#include "platform/ui/draw_item.h"

namespace Platform {

class Graphic : public Component {
public:
    /// Moves the alpha of `color` evenly to `alpha` over that much game time, also while the graphic is
    /// disabled or inactive. It replaces a fade that is still running.
    void FadeTo(float alpha, float seconds);

    /// Appends what it shows now, from back to front.
    virtual void Draw(const Placement& placement, std::vector<DrawItem>& items) = 0;
    /// Whether it keeps the pointer from what lies beneath its rectangle.
    virtual bool BlocksPointer() const { return false; }

    Color color;

protected:
    void Bind(TemplateFields& fields) override;

private:
    Routine Fade(int number, float from, float to, float seconds);

    int m_latestFade = 0;
};

}  // namespace Platform
