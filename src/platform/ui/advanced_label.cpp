/*
 * Supplies a label's outline and underlay, and finds the link under a point of the screen. The
 * outline comes from the component's own fields, the underlay from a material that `Draw` creates
 * the first time. `Effects` reads both and turns sizes relative to the font into lengths.
 */
#include "platform/ui/advanced_label.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<AdvancedLabel>("AdvancedLabel");

// Looked up once at program start, so that drawing goes by number and not by name.
const int underlayColorId = Material::PropertyToId(AdvancedLabel::underlayColorProperty);
const int underlayOffsetXId = Material::PropertyToId(AdvancedLabel::underlayOffsetXProperty);
const int underlayOffsetYId = Material::PropertyToId(AdvancedLabel::underlayOffsetYProperty);

}  // namespace

int AdvancedLabel::FindLinkAt(Vector2 screenPoint) {
    const Vector2 point = Placement::Of(Owner()).ToLocal(screenPoint);
    const std::vector<Rect> cells = Layout().Cells();
    const auto cell = std::ranges::find_if(cells, [&](const Rect& each) { return each.Contains(point); });
    // The index of a cell is the position that links count in. With 10 cells, a point outside them
    // all gives position 10, which a link from 4 to 10 does not hold, since its end is exclusive.
    const auto position = static_cast<std::size_t>(cell - cells.begin());
    const auto& links = Links();
    const auto link = std::ranges::find_if(
        links, [&](const auto& each) { return each.begin <= position && position < each.end; });
    return link == links.end() ? -1 : static_cast<int>(link - links.begin());
}

void AdvancedLabel::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    // `Effects` reads the material, so it has to exist before the base class draws.
    if (!m_material) m_material.emplace();
    Label::Draw(placement, items);
}

void AdvancedLabel::Bind(TemplateFields& fields) {
    Label::Bind(fields);
    // The template is read into a `Color`, so the present `Color32` is converted there and back,
    // and stands if the read leaves it untouched.
    Color outline = ToColor(outlineColor);
    fields.Read("outlineColor", outline);
    outlineColor = ToColor32(outline);
    fields.Read("outlineWidth", outlineWidth);
}

TextEffects AdvancedLabel::Effects() const {
    const float size = std::clamp(fontSize, 0.0F, TextFormat::maxFontSize);
    const float step = size / 10;
    // At font size 40, an outline width of 0.5 gives 0.5 * 40 / 4 = 5, and an underlay offset of
    // 0.5 gives 0.5 * 4 = 2. The width is clamped to its range, the offsets are not.
    return {.outlineColor = ToColor(outlineColor),
            .outlineWidth = std::clamp(outlineWidth, 0.0F, 1.0F) * size / 4,
            .underlayColor = m_material->GetColor(underlayColorId),
            .underlayOffset = {m_material->GetFloat(underlayOffsetXId) * step,
                               m_material->GetFloat(underlayOffsetYId) * step}};
}

}  // namespace Platform
