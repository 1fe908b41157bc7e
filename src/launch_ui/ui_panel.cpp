/*
 * Attaches a panel to the UI root and hides it in either of two ways, by deactivating its object
 * or by setting its scale to zero. `visible` checks for both and `setVisible(true)` undoes both,
 * so a panel hidden one way can be shown through the other's methods.
 */
#include "launch_ui/ui_panel.h"

#include "launch_ui/patch_ui_manager.h"
#include "platform/ui/rect_transform.h"

using namespace Platform;

namespace Patch {
namespace {

bool HasZeroScale(const SceneObject& object) {
    const Vector3 scale = object.localScale;
    // Compares the squared length, so a scale shorter than 0.00001 counts as zero.
    return scale.x * scale.x + scale.y * scale.y + scale.z * scale.z < 1e-10F;
}

}  // namespace

void UIPanel::Init(std::int32_t layer) {
    setPanelLayer(layer);
    SetEnabled(true);
}

void UIPanel::setPanelLayer(std::int32_t layer) {
    // The layer starts at -1, so `Init(-1)` returns here and leaves the parent as it is.
    if (layer == m_currentLayer) return;
    m_currentLayer = layer;
    SetParent();
}

bool UIPanel::visible() const {
    return Owner().IsActive() && !HasZeroScale(Owner());
}

void UIPanel::setVisible(bool value) {
    Owner().SetActive(value);
    if (value && HasZeroScale(Owner())) Owner().localScale = {1, 1, 1};
}

void UIPanel::setHide(bool value) {
    if (value) {
        setVisible(true);
    } else if (!HasZeroScale(Owner())) {
        Owner().localScale = {};
    }
}

void UIPanel::HideUI() {
    if (visible()) setVisible(false);
}

void UIPanel::ShowUI() {
    if (!visible()) setVisible(true);
}

void UIPanel::SetParent() {
    const auto manager = PatchUIManager::Instance();
    SceneObject& object = Owner();
    object.SetParent(manager ? manager->GetUIRoot() : nullptr);
    // Local values are relative to the parent, so they are reset after the move. The new scale
    // also shows a panel that `setHide(false)` had shrunk.
    object.localPosition = {};
    object.localScale = {1, 1, 1};
    if (const auto transform = object.GetComponent<RectTransform>()) transform->FillParent();
}

}  // namespace Patch
