/*
 * Keeps the last frame beside its pixels and repaints just the areas where a new frame differs.
 * `Draw` scales the items to output pixels, compares them with the kept ones, stores the new frame
 * and then calls `Repaint` for each area. The areas never overlap. A first frame, a new output
 * size or another background makes the whole output one area.
 */
#include "platform/ui/renderer.h"

#include <cmath>
#include <span>

#include "platform/engine/quality.h"
#include "platform/ui/painter.h"

namespace Platform {
namespace {

using Items = std::span<const DrawItem>;

int OutputSide(float screenSide) {
    const float wish = GetQuality().uiRenderScale;
    // Zero, negative and NaN settings all fail the comparison and mean a scale of 1.
    const float scale = wish > 0 ? std::clamp(wish, 0.1F, 2.0F) : 1;
    return std::clamp(static_cast<int>(std::lround(screenSide * scale)), 1, Picture::maxSide);
}

void Rescale(std::vector<DrawItem>& items, Vector2 factor) {
    for (DrawItem& item : items) {
        Placement& placement = item.placement;
        placement.origin = {placement.origin.x * factor.x, placement.origin.y * factor.y};
        placement.scale = {placement.scale.x * factor.x, placement.scale.y * factor.y};
    }
}

/// Adds `area`, joined with the areas that it overlaps, so that no pixel is painted twice.
void AddDamage(std::vector<Rect>& damage, Rect area) {
    if (area.IsEmpty()) return;
    const auto overlaps = [&](const Rect& other) { return !other.Intersection(area).IsEmpty(); };
    // Each join can make `area` reach others that it missed before, so the search starts over
    // until nothing overlaps.
    for (auto other = damage.begin(); (other = std::ranges::find_if(damage, overlaps)) != damage.end();) {
        area = area.Union(*other);
        damage.erase(other);
    }
    damage.push_back(area);
}

/// Matches the two lists in order; the pixels of every item without a match may have changed.
std::vector<Rect> FindDamage(Items before, Items after, const Rect& whole) {
    // Each area costs a walk over all the items, so many small ones are dearer than one large.
    constexpr std::size_t mostAreas = 8;
    std::vector<Rect> damage;
    const auto add = [&](Items items) {
        for (const DrawItem& item : items) {
            const Rect area = item.PaintBounds().Intersection(whole);
            // With eight areas in the list, the new one is first stretched over the last, which it
            // then replaces, so the list never grows past eight.
            AddDamage(damage, damage.size() < mostAreas ? area : area.Union(damage.back()));
        }
    };
    for (const DrawItem& item : after) {
        // Items passed over are gone or have moved in the order. From A, B, C to A, C, the search
        // for C skips B, so only B's area is damaged.
        const auto skipped = static_cast<std::size_t>(std::ranges::find(before, item) - before.begin());
        if (skipped == before.size()) {
            add({&item, 1});
        } else {
            add(before.first(skipped));
            before = before.subspan(skipped + 1);
        }
    }
    // What is left of the old list has no match in the new one.
    add(before);
    return damage;
}

}  // namespace

std::vector<Rect> Renderer::Draw(UiFrame frame) {
    const Rect screen = ScreenBounds();
    const int width = OutputSide(screen.width), height = OutputSide(screen.height);
    const Rect whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
    // Done before the comparison, since the kept items are in output pixels as well.
    Rescale(frame.items, {whole.width / screen.width, whole.height / screen.height});

    const bool resized = width != m_output.Width() || height != m_output.Height();
    if (resized) m_output = Picture(width, height);
    const bool afresh = !m_hasDrawn || resized || frame.background != m_frame.background;
    std::vector<Rect> damage = afresh ? std::vector{whole} : FindDamage(m_frame.items, frame.items, whole);

    // `Repaint` reads the kept frame, so it has to be replaced first.
    m_frame = std::move(frame);
    m_hasDrawn = true;
    for (const Rect& area : damage) Repaint(area);
    return damage;
}

void Renderer::Repaint(const Rect& area) {
    const Painter painter(m_output);
    painter.Clip(area);
    const auto& items = m_frame.items;
    // Searches from the top for an item that hides the whole area; nothing beneath it needs
    // painting, not even the background.
    const auto cover =
        std::find_if(items.rbegin(), items.rend(), [&](const DrawItem& item) { return item.Hides(area); });
    if (cover == items.rend()) painter.Clear(m_frame.background);
    // `base()` points one past the item found, hence the step back: for the item at index 2,
    // painting starts at 2.
    for (auto item = cover == items.rend() ? items.begin() : cover.base() - 1; item != items.end(); ++item) {
        if (!item->PaintBounds().Intersection(area).IsEmpty()) painter.Paint(*item);
    }
}

Picture RenderScreen() {
    Renderer renderer;
    renderer.Draw(UiFrame::Compose());
    return renderer.Output();
}

}  // namespace Platform
