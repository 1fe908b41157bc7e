// Paints onto a picture, which must outlive it. One thread to an object.
#pragma once

#include <memory>

#include "platform/ui/draw_item.h"

struct _cairo;  // NOLINT(bugprone-reserved-identifier): Cairo's name

namespace Platform {

class Painter {
public:
    explicit Painter(Picture& target);

    /// From now on, nothing outside these whole pixels changes.
    void Clip(const Rect& area) const;
    void Clear(Color color) const;
    void Paint(const DrawItem& item) const;

    _cairo* Context() const { return m_context.get(); }

private:
    void SetColor(Color color) const;
    void SetGradient(const BoxShape& box, const Rect& area) const;
    void TraceBox(const Rect& area, float cornerRadius) const;
    void PaintBox(const BoxShape& box, const Placement& placement) const;
    void PaintPicture(const Picture& picture, const Rect& area, float alpha) const;
    void PaintText(const TextShape& text, const Placement& placement) const;
    void PaintEffects(const TextShape& text) const;

    std::unique_ptr<_cairo, void (*)(_cairo*)> m_context;
};

}  // namespace Platform
