// The launcher's UI root: its canvas, its camera, the rule that fits one design to phones and tablets, and
// the launcher's four windows. It is placed in the launch scene, never created by code. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "launch/base/scene_singleton.h"
#include "platform/engine/component_registry.h"
#include "platform/net/ip_end_point.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"

namespace Patch {

class PatchDataObj;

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
    /// That fill and then, on a tablet, the shrink: what a window does to its background.
    void FitBackground(Platform::SceneObject& background);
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

    // The windows. Adding one that exists changes nothing; one whose template cannot be loaded is logged and
    // left out; an operation on one that is absent does nothing.
    void AddLaunchWnd(std::shared_ptr<PatchDataObj> data);
    /// A new one takes the launch window's place on the screen at its first start, before it is first drawn.
    /// False when there is none afterwards.
    bool AddUpdateWnd(std::shared_ptr<PatchDataObj> data);
    void AddLowMemWnd();
    /// An existing notice gets the new title and callbacks. False when there is none afterwards. The page
    /// at `url` comes only from addresses within `reach`.
    bool AddNoticeWnd(const std::string& url, Platform::AddressSpace reach, const std::string& title,
                      bool force, std::function<void()> update, std::function<void()> close);
    /// The same for a page that game code names, which reaches all, as the game's own requests do.
    bool AddNoticeWnd(const std::string& url, const std::string& title, bool force,
                      std::function<void()> update, std::function<void()> close);
    /// Puts an object under "CanvasRoot", on the UI layer.
    void AddUI(ObjectHandle transform);

    void RemoveNoticeWnd();
    void RemoveUpdateWnd();
    /// After a second of game time.
    void RemoveLaunchWnd();
    /// Removes the launch and update windows. Always true.
    bool Dispose();

    // A hidden window has its canvas switched off, and goes on working.
    void ActiveLaunchWnd(bool value);
    void ActiveLaunchUpdateWnd(bool value);
    /// These two show one of the launch and update windows and hide the other.
    void ShowUpdateWnd();
    void HideUpdateWnd();

    void ActiveLaunchSlider(bool value);
    /// On the launch window's debug line; it opens no window.
    void AddErrorWndCUID(const std::string& msg);
    /// Confirms on the launch data, as the retry button does.
    void RemoveErrorWnd();
    void SetPatchDataObj(std::shared_ptr<PatchDataObj> obj) { _patchDataObj = std::move(obj); }

protected:
    void Awake() override;

private:
    // Sort orders; the higher is on top.
    static constexpr int TopLayer = 31000;
    static constexpr int LaunchWndLayer = TopLayer + 1;
    static constexpr int UpdateWndLayer = TopLayer + 2;
    static constexpr int ErrorWndLayer = TopLayer + 3;
    static constexpr int NoticeWndLayer = TopLayer + 5;

    static Platform::Routine DelayOneSecond(std::function<void()> callback);
    void InitUIRoot();
    static Platform::SceneObject& CreateUIRoot(const std::string& name = "UICanvas");

    ObjectHandle m_UIRoot;
    Platform::Handle<Platform::Canvas> m_UICanvas;
    Platform::Handle<Platform::Camera> m_UICamera;
    bool m_init_ok = false;

    std::shared_ptr<PatchDataObj> _patchDataObj;
    ObjectHandle launchWnd, updateWnd, lowMemWnd, noticeWnd;
    /// Failed loads of the launch and of the notice window's template, over the manager's life.
    int tryLoadLaunchTplCount = 0;
    int reloadCount = 0;
};

}  // namespace Patch
