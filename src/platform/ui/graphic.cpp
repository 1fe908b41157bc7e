/*
 * Fades the alpha by a routine that works it out each frame from the elapsed game time, so uneven
 * frames do not add up to an error.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/engine/template_fields.h"
#include "platform/engine/time.h"

namespace Platform {

void Graphic::FadeTo(float alpha, float seconds) {
    StartRoutine(Fade(++m_latestFade, color.a, alpha, seconds));
}

Routine Graphic::Fade(int number, float from, float to, float seconds) {
    const double start = GetTime().GameTime();
    // A newer fade has raised m_latestFade, so this one ends before it writes the alpha again.
    while (number == m_latestFade) {
        const auto elapsed = static_cast<float>(GetTime().GameTime() - start);
        // A length of 0 goes straight to the end value, without a division by zero.
        color.a = elapsed < seconds ? std::lerp(from, to, elapsed / seconds) : to;
        if (elapsed >= seconds) break;
        co_await NextFrame();
    }
}

void Graphic::Bind(TemplateFields& fields) {
    fields.Read("color", color);
}

}  // namespace Platform
