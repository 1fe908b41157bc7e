/*
 * Derives the scale from the current screen and the reference resolution and keeps no result, so a
 * resized screen counts at the next call.
 */
#include "platform/ui/canvas_scaler.h"

#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/placement.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<CanvasScaler>("CanvasScaler");

}  // namespace

float CanvasScaler::ScaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return 1;
    const Rect screen = ScreenBounds();
    const float byWidth = screen.width / referenceResolution.x;
    const float byHeight = screen.height / referenceResolution.y;
    // On a 1200 by 1080 screen with the 2400 by 1080 reference the factors are 0.5 and 1; a match
    // of 0.5 gives 0.5 * 2^0.5, about 0.71.
    const float factor = byWidth * std::pow(byHeight / byWidth, std::clamp(matchWidthOrHeight, 0.0F, 1.0F));
    // A zero side can give infinity, NaN or 0.
    return std::isfinite(factor) && factor > 0 ? factor : 1;
}

void CanvasScaler::Bind(TemplateFields& fields) {
    scaleMode = ScaleMode::ScaleWithScreenSize;
    fields.Read("referenceResolution", referenceResolution);
    fields.Read("match", matchWidthOrHeight);
}

}  // namespace Platform
