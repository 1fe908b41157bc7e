/*
 * Sets up the canvas and camera that the launcher's windows hang from, and fits one reference
 * resolution to different screens. Init comes first: until then GetUIRoot gives nothing and
 * AutoFillScreenHeight leaves its widget alone. The scaling rests on the static reference size and
 * direction, and a change to them reaches a canvas only when SetCanvasScaler runs for it again.
 */
#include "launch_ui/patch_ui_manager.h"

#include <algorithm>

#include "launch/base/launch_host.h"
#include "launch/base/screen_shape.h"
#include "platform/ui/rect_transform.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<PatchUIManager>("PatchUIManager");

constexpr const char* cameraName = "UICamera";
constexpr const char* canvasRootName = "CanvasRoot";
constexpr float largestTabletShrink = 0.297F;
/// A filled background overlaps the screen's edges by this much, so that rounding leaves no seam.
constexpr float fillMargin = 0.01F;

Camera& CreateUICamera() {
    SceneObject& object = GetScene().Create(cameraName);
    object.tag = cameraName;
    object.KeepAcrossScenes();

    auto& camera = object.AddComponent<Camera>();
    camera.renderType = Camera::RenderType::Overlay;
    camera.orthographic = true;
    camera.orthographicSize = 5;
    camera.nearClipPlane = 1;
    camera.farClipPlane = 1000;
    // One bit, so the camera draws the UI layer alone, which is why SetLayerMask must reach
    // whatever is to be seen. The `& 31` keeps the shift within the 32 bits, as a negative or
    // larger one would be undefined.
    camera.cullingMask = 1U << (LayerIndex(PatchUIManager::LAYERNAME_UI) & 31);
    camera.depth = 30;
    LaunchHost::Get().PushCameraStack(camera);
    return camera;
}

// Matches the object's name among enabled cameras only; a disabled one is passed over and a new
// one made.
Camera& FindOrCreateUICamera() {
    for (const auto& camera : Camera::AllEnabled()) {
        if (camera->Owner().name == cameraName) return *camera;
    }
    return CreateUICamera();
}

void SetFillScale(SceneObject& widget, float ratio) {
    widget.localScale = Vector3{1, 1, 1} * (ratio + fillMargin);
}

}  // namespace

void PatchUIManager::Awake() {
    Owner().KeepAcrossScenes();
}

void PatchUIManager::Init() {
    if (m_init_ok) return;
    InitUIRoot();
    // Set only after InitUIRoot returns, so an Init that threw does its work again at the next
    // call.
    m_init_ok = true;
}

void PatchUIManager::InitUIRoot() {
    m_UIRoot = GetScene().Find("UICanvas");
    if (!m_UIRoot) m_UIRoot = &CreateUIRoot();
    SetCanvasScaler(m_UIRoot);

    m_UICanvas = m_UIRoot->GetComponent<Canvas>();
    if (!m_UICanvas) throw std::runtime_error("the scene's \"UICanvas\" has no Canvas");
    SetLayerMask(m_UIRoot);

    // Looked up by name for both cases: CreateUIRoot has just made or found this camera, while an
    // adopted canvas depends on the scene to bring one.
    const auto cameraObject = GetScene().Find(cameraName);
    m_UICamera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
    if (!m_UICamera)
        throw std::runtime_error("a scene with a \"UICanvas\" needs a \"UICamera\" with a Camera");
    m_UICamera->renderPostProcessing = false;
}

SceneObject& PatchUIManager::CreateUIRoot(const std::string& name) {
    SceneObject& root = GetScene().Create(name);
    root.KeepAcrossScenes();

    Camera& camera = FindOrCreateUICamera();
    camera.Owner().localPosition = {};

    auto& canvas = root.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas.SetWorldCamera(&camera);
    // Between the clip planes of a camera made here, 1 and 1000; outside them the canvas would not
    // be drawn.
    canvas.planeDistance = 100;
    root.AddComponent<PointerRaycaster>();
    return root;
}

Handle<SceneObject> PatchUIManager::GetUIRoot() {
    if (!m_UIRoot) return nullptr;
    // Made on first use and found by name afterwards, so repeated calls share one parent.
    if (auto existing = m_UIRoot->Find(canvasRootName)) return existing;
    SceneObject& canvasRoot = GetScene().Create(canvasRootName);
    canvasRoot.AddComponent<RectTransform>();
    canvasRoot.SetParent(m_UIRoot);
    return &canvasRoot;
}

void PatchUIManager::SetCanvasScaler(ObjectHandle obj) {
    if (!obj) return;
    const auto scaler = GetOrAddComponent<CanvasScaler>(*obj);
    scaler->scaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = GetReferenceResolution();
    scaler->matchWidthOrHeight = IsPad() ? TabletShrink() : 0;
}

void PatchUIManager::SetScreenDesignDirection(SCREENDIR /*dir*/) {
    SetCanvasScaler(m_UIRoot);
}

void PatchUIManager::SetCanvasRootPadding(float /*percent*/) {
    if (const auto canvasRoot = GetUIRoot()) GetOrAddComponent<RectTransform>(*canvasRoot)->FillParent();
}

void PatchUIManager::AutoFillScreenHeight(ObjectHandle widget) {
    if (!widget || !m_UICanvas) return;
    // The lower bound of 1 keeps a background from shrinking on a low canvas. A canvas 1350 high
    // gives 1350 / 1080 = 1.25 and a scale of 1.26; one 900 high gives 1.01.
    SetFillScale(*widget, std::max(m_UICanvas->Size().y / static_cast<float>(referenceResolutionH), 1.0F));
}

void PatchUIManager::FitBackground(SceneObject& background) {
    AutoFillScreenHeight(&background);
    // The fill must come first, because it overwrites the scale that this line multiplies. That
    // also keeps repeated calls from adding up while there is a canvas.
    if (IsPad()) background.localScale = background.localScale * (1 - TabletShrink());
}

void PatchUIManager::AutoFillScreenWidth(Handle<CanvasScaler> scaler, ObjectHandle widget) {
    if (!scaler || !widget) return;
    const float screen = ScreenAspect();
    const float reference = scaler->referenceResolution.x / scaler->referenceResolution.y;
    // The larger aspect over the smaller, so the factor is above 1 whichever way the two differ.
    // For 2400 by 1080 (2.222) and a screen of 1.333 it is 1.667, plus the margin. Equal aspects
    // leave the scale as it was.
    if (screen != reference) SetFillScale(*widget, std::max(screen, reference) / std::min(screen, reference));
}

bool PatchUIManager::IsPad() {
    return IsTabletScreen();
}

float PatchUIManager::TabletShrink() {
    // A screen 1440 high gives 1 - 1080 / 1440 = 0.25; one 2048 high would give 0.473 and is held
    // at 0.297.
    const float designShare =
        static_cast<float>(referenceResolutionH) / static_cast<float>(GetScreen().height);
    return std::min(1 - designShare, largestTabletShrink);
}

Vector2 PatchUIManager::GetReferenceResolution() {
    const auto width = static_cast<float>(referenceResolutionW);
    const auto height = static_cast<float>(referenceResolutionH);
    // Every direction but PORTRAIT, NONE included, counts as landscape.
    return nowScreenDir == SCREENDIR::PORTRAIT ? Vector2{height, width} : Vector2{width, height};
}

void PatchUIManager::SetLayerMask(ObjectHandle transform) {
    if (!transform) return;
    transform->layer = LayerIndex(LAYERNAME_UI);
    for (const auto& child : transform->Children()) {
        // An inactive child is skipped with its whole subtree, so one that is activated later
        // needs another call to be on the UI layer.
        if (child->IsActive()) SetLayerMask(child);
    }
}

Handle<SceneObject> PatchUIManager::FindInChild(ObjectHandle root, std::string_view name) {
    if (!root) return nullptr;
    for (const auto& child : root->Children()) {
        // Each child is compared before its own subtree, and that subtree before the next sibling.
        // The root's own name is not compared.
        if (child->name == name) return child;
        if (auto found = FindInChild(child, name)) return found;
    }
    return nullptr;
}

Handle<Component> PatchUIManager::GetOrAddComponent(SceneObject& obj, const ComponentType* type) {
    if (!type) return nullptr;
    for (const auto& component : obj.Components()) {
        if (type->isInstance(*component)) return component;
    }
    return &obj.AddComponent(type->create());
}

}  // namespace Patch
