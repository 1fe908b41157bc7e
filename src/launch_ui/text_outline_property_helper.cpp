/*
 * Holds an outline and an underlay as values with a dirty flag each, and writes them to the label
 * from Update. Awake applies the values that Bind has read, so the label starts with the
 * template's look. The outline goes into the label's own fields, but the underlay goes into its
 * current material and waits for as long as there is none.
 */
#include "launch_ui/text_outline_property_helper.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<TextOutlinePropertyHelper>("TextOutlinePropertyHelper");

// The ids are looked up once, so that a refresh needs no search by name.
const int underlayColorId = Material::PropertyToId(AdvancedLabel::underlayColorProperty);
const int underlayOffsetYId = Material::PropertyToId(AdvancedLabel::underlayOffsetYProperty);
const int underlayOffsetXId = Material::PropertyToId(AdvancedLabel::underlayOffsetXProperty);

void ReadInRange(TemplateFields& fields, std::string_view name, float& out, float lowest, float highest) {
    fields.Read(name, out);
    // Both bounds are allowed: a thickness of 1 passes and 1.2 throws.
    if (out < lowest || out > highest)
        throw JsonError(fmt::format("\"{}\": expected a number from {} to {}", name, lowest, highest));
}

}  // namespace

void TextOutlinePropertyHelper::SetOutline(Color color, float thickness) {
    outlineDirty = true;
    outlineColor = color;
    outlineThickness = thickness;
}

void TextOutlinePropertyHelper::SetUnderlay(Color color, float offsetY, float offsetX) {
    underlayDirty = true;
    UnderlayColor = color;
    UnderlayOffsetY = offsetY;
    UnderlayOffsetX = offsetX;
}

void TextOutlinePropertyHelper::RefreshOutline() {
    // The flag is cleared before the values are written, and several SetOutline calls within a
    // frame end in one write of the last values.
    if (std::exchange(outlineDirty, false)) setOutlinePropertys();
}

// Leaves the flag alone. Code that assigns the public outline fields directly must call this,
// since only SetOutline marks them as waiting.
void TextOutlinePropertyHelper::setOutlinePropertys() {
    AdvancedLabel& label = Label();
    label.outlineColor = ToColor32(outlineColor);
    label.outlineWidth = outlineThickness;
}

void TextOutlinePropertyHelper::SetAlignment(std::int32_t alignment) {
    // Checked before the cast, so a number outside the range never reaches the label.
    if (alignment < 0 || alignment > static_cast<std::int32_t>(TextAlignment::BottomRight))
        throw std::out_of_range(fmt::format("{} is no text alignment", alignment));
    Label().alignment = static_cast<TextAlignment>(alignment);
}

void TextOutlinePropertyHelper::Bind(TemplateFields& fields) {
    fields.Read("outlineColor", outlineColor);
    ReadInRange(fields, "outlineThickness", outlineThickness, 0, 1);
    fields.Read("UnderlayColor", UnderlayColor);
    ReadInRange(fields, "UnderlayOffsetY", UnderlayOffsetY, -5, 5);
    ReadInRange(fields, "UnderlayOffsetX", UnderlayOffsetX, -5, 5);
}

void TextOutlinePropertyHelper::Awake() {
    setOutlinePropertys();
    // Bind sets no flag, so without this line the template's underlay would not be applied.
    underlayDirty = true;
    RefreshUnderlay();
}

void TextOutlinePropertyHelper::Update() {
    RefreshUnderlay();
    RefreshOutline();
}

AdvancedLabel& TextOutlinePropertyHelper::Label() const {
    // Looked up at each call and not kept, so a missing label shows as an exception when something
    // is to be applied.
    const auto label = Owner().GetComponent<AdvancedLabel>();
    if (!label) throw std::logic_error(fmt::format("\"{}\" has no AdvancedLabel", Owner().name));
    return *label;
}

void TextOutlinePropertyHelper::RefreshUnderlay() {
    // With nothing waiting, the label is not even looked up.
    Material* const material = underlayDirty ? Label().CurrentMaterial() : nullptr;
    if (!material) return;
    material->SetColor(underlayColorId, UnderlayColor);
    material->SetFloat(underlayOffsetYId, UnderlayOffsetY);
    material->SetFloat(underlayOffsetXId, UnderlayOffsetX);
    // Cleared last: with no material the method has returned above, and the next frame tries
    // again.
    underlayDirty = false;
}

}  // namespace Patch
