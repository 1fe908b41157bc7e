// The launcher's UI root: its canvas, its camera, and the rule that fits one design to phones and tablets.
// It is placed in the launch scene, never created by code. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "launch/base/scene_singleton.h"
#include "platform/engine/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"

namespace Patch {

enum class SCREENDIR : std::int32_t { NONE = 0, PORTRAIT = 1, LANDSCAPE = 2 };

// These two are declared for the game code.
enum class EUserLayer : std::int32_t { UI = 5 };
struct UILayers {
    UILayers(std::string name, std::int32_t planeDistance, std::int32_t orderInLayer)
        : Name(std::move(name)), PlaneDistance(planeDistance), OrderInLayer(orderInLayer) {}

    std::string Name;
    std::int32_t PlaneDistance;
    std::int32_t OrderInLayer;
};

class PatchUIManager : public SceneSingleton<PatchUIManager> {
public:
    using ObjectHandle = Platform::Handle<Platform::SceneObject>;

    static constexpr const char* LAYERNAME_UI = "UI";
    static inline std::int32_t referenceResolutionW = 2400;
    static inline std::int32_t referenceResolutionH = 1080;
    static inline SCREENDIR nowScreenDir = SCREENDIR::LANDSCAPE;

    /// Builds "UICanvas" and "UICamera", or adopts those of the scene. They outlive the manager. A second
    /// call does nothing.
    void Init();
    /// "CanvasRoot", the parent of every window and panel; absent before `Init`.
    ObjectHandle GetUIRoot();

    void SetCanvasScaler(ObjectHandle obj);
    /// Applies the scaling rule again. The direction that counts is `nowScreenDir`, not the argument.
    void SetScreenDesignDirection(SCREENDIR dir);
    /// Makes "CanvasRoot" fill the canvas, whatever the percentage.
    void SetCanvasRootPadding(float percent);
    void ReAdjustHeightPixel() {}

    /// Scales a background of the design's height so that it covers the canvas's.
    void AutoFillScreenHeight(ObjectHandle widget);
    static void AutoFillScreenWidth(Platform::Handle<Platform::CanvasScaler> scaler, ObjectHandle widget);

    static bool IsPad();
    /// A tablet's match value, and the share by which windows shrink their background on one. Negative on
    /// a screen that is lower than the design.
    static float TabletShrink();
    static Platform::Vector2 GetReferenceResolution();

    /// Puts the object and its active descendants on the UI layer.
    static void SetLayerMask(ObjectHandle transform);
    /// The first descendant of that name, depth first.
    static ObjectHandle FindInChild(ObjectHandle root, std::string_view name);

    /// `type` is as `FindComponentType` gives it; null gives nothing.
    static Platform::Handle<Platform::Component> GetOrAddComponent(Platform::SceneObject& obj,
                                                                   const Platform::ComponentType* type);
    template <typename T>
    static Platform::Handle<T> GetOrAddComponent(Platform::SceneObject& obj) {
        const auto existing = obj.GetComponent<T>();
        return existing ? existing : &obj.AddComponent<T>();
    }

protected:
    void Awake() override;

private:
    void InitUIRoot();
    static Platform::SceneObject& CreateUIRoot(const std::string& name = "UICanvas");

    ObjectHandle m_UIRoot;
    Platform::Handle<Platform::Canvas> m_UICanvas;
    Platform::Handle<Platform::Camera> m_UICamera;
    bool m_init_ok = false;
};

}  // namespace Patch
