// Creating, showing and removing the launcher's four windows.

#include "launch/update/patch_data_obj.h"
#include "launch_ui/launch_update_wnd.h"
#include "launch_ui/launch_wnd.h"
#include "launch_ui/notice_wnd.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/core/text.h"
#include "platform/engine/resources.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr int maxFailedLoads = 6;
/// For a line that a server supplies: laying out a very long one would freeze the launcher.
constexpr std::size_t longestServerText = 300;

/// Absent, with the reason logged, unless the template gives an object with a canvas and a `Window`.
template <typename Window = Canvas>
Handle<SceneObject> LoadWnd(const std::string& path) {
    try {
        const auto source = Resources::LoadTemplate(path);
        if (!source) throw std::runtime_error("there is no such template");
        SceneObject& wnd = GetScene().Instantiate(*source);
        // Callers use both components without a check of their own, so a template that lacks
        // either must not get past here.
        if (wnd.GetComponent<Canvas>() && wnd.GetComponent<Window>()) return &wnd;
        // The instance is already in the scene and would stay there with nobody holding it. The
        // throw below is caught in this function, so this failure is logged like the others.
        wnd.Destroy();
        throw std::runtime_error("its root lacks the canvas or the window's component");
    } catch (const std::exception& error) {
        Log::Error("The window {} cannot be loaded: {}", path, error.what());
        return nullptr;
    }
}

/// Tries at least once, and then until `failedLoads`, which is never reset, has reached its limit.
template <typename Window>
Handle<SceneObject> LoadWndWithRetries(const std::string& path, int& failedLoads) {
    // With a count of 0 and a template that keeps failing, the first call tries six times. The
    // count is then 6, so each later call tries once and gives up.
    do {
        if (auto wnd = LoadWnd<Window>(path)) return wnd;
    } while (++failedLoads < maxFailedLoads);
    return nullptr;
}

// Needs the canvas that LoadWnd has checked for. The order decides what covers what: a notice at
// 31005 lies over the low-memory window at 31003.
void PreAddWnd(const SceneObject& wnd, int order) {
    const auto canvas = wnd.GetComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    canvas->overridePixelPerfect = true;
    canvas->pixelPerfect = false;
}

void EnableCanvas(const Handle<SceneObject>& wnd, bool enabled) {
    // Only the canvas is switched and the object stays active, so its components keep running.
    if (const auto canvas = wnd ? wnd->GetComponent<Canvas>() : nullptr) canvas->SetEnabled(enabled);
}

void Remove(Handle<SceneObject>& wnd) {
    if (wnd) wnd->Destroy();
    // The Add methods take a set handle to mean that the window exists, so it is reset for the
    // next one to be made.
    wnd = nullptr;
}

}  // namespace

void PatchUIManager::AddUI(ObjectHandle transform) {
    const auto root = GetUIRoot();
    // Before Init there is no root, and the object keeps its parent and its layer.
    if (!transform || !root) return;
    transform->SetParent(root);
    SetLayerMask(transform);
}

void PatchUIManager::AddLaunchWnd(std::shared_ptr<PatchDataObj> data) {
    if (launchWnd) return;
    launchWnd = LoadWndWithRetries<LaunchWnd>("SceneWnd/LaunchWnd_LS", tryLoadLaunchTplCount);
    if (!launchWnd) return;
    // Handed over in the call that makes the window, so the data is there before its first start.
    launchWnd->GetComponent<LaunchWnd>()->InitDataObj(std::move(data));
    PreAddWnd(*launchWnd, LaunchWndLayer);
    AddUI(launchWnd);
}

bool PatchUIManager::AddUpdateWnd(std::shared_ptr<PatchDataObj> data) {
    if (updateWnd) return true;
    // A single attempt, unlike the launch and notice windows. No failure is counted, so the next
    // call simply tries again.
    updateWnd = LoadWnd<LaunchUpdateWnd>("SceneWnd/UpdateWnd_LS");
    if (!updateWnd) return false;
    updateWnd->GetComponent<LaunchUpdateWnd>()->InitDataObj(std::move(data));
    PreAddWnd(*updateWnd, UpdateWndLayer);
    AddUI(updateWnd);
    // Made in the middle of a frame, the window has its first start in the next one. Shown now, it would be
    // drawn once with its panels as the template left them; it takes the launch window's place at that start.
    ActiveLaunchUpdateWnd(false);
    return true;
}

void PatchUIManager::AddLowMemWnd() {
    if (lowMemWnd) return;
    // No window type is given, so the template needs nothing but a canvas on its root.
    lowMemWnd = LoadWnd("SceneWnd/LowMemWnd");
    if (!lowMemWnd) return;
    PreAddWnd(*lowMemWnd, ErrorWndLayer);
    AddUI(lowMemWnd);
    ActiveLaunchSlider(false);
}

bool PatchUIManager::AddNoticeWnd(const std::string& url, const std::string& title, bool force,
                                  std::function<void()> update, std::function<void()> close) {
    return AddNoticeWnd(url, AddressSpace::Local, title, force, std::move(update), std::move(close));
}

bool PatchUIManager::AddNoticeWnd(const std::string& url, AddressSpace reach, const std::string& title,
                                  bool force, std::function<void()> update, std::function<void()> close) {
    if (!noticeWnd) {
        noticeWnd = LoadWndWithRetries<NoticeWnd>("SceneWnd/NoticeWnd", reloadCount);
        if (!noticeWnd) return false;
        PreAddWnd(*noticeWnd, NoticeWndLayer);
        AddUI(noticeWnd);
    }
    // Runs for a new and an existing window alike. For a new one it stores the address before the
    // first start, which is when the page is loaded.
    if (const auto notice = noticeWnd->GetComponent<NoticeWnd>()) {
        // Only the title is shortened; a cut address would name another page.
        notice->ShowNotice(url, reach, Abridge(title, longestServerText), force, std::move(update),
                           std::move(close));
    }
    return true;
}

void PatchUIManager::RemoveNoticeWnd() {
    // Clear needs the component, so it runs before the object is destroyed.
    if (const auto notice = noticeWnd ? noticeWnd->GetComponent<NoticeWnd>() : nullptr) notice->Clear();
    Remove(noticeWnd);
}

void PatchUIManager::RemoveUpdateWnd() {
    Remove(updateWnd);
}

void PatchUIManager::RemoveLaunchWnd() {
    // The handle is read when the second is over, so the window removed is the one held at that
    // moment.
    StartRoutine(DelayOneSecond([this] { Remove(launchWnd); }));
}

// The callback is taken by value because the routine outlasts the call; a reference could dangle
// after the wait.
Routine PatchUIManager::DelayOneSecond(std::function<void()> callback) {
    co_await WaitSeconds(1);
    if (callback) callback();
}

bool PatchUIManager::Dispose() {
    // Without the delay of RemoveLaunchWnd. The low-memory and notice windows stay.
    Remove(launchWnd);
    Remove(updateWnd);
    return true;
}

void PatchUIManager::ActiveLaunchWnd(bool value) {
    EnableCanvas(launchWnd, value);
}

void PatchUIManager::ActiveLaunchUpdateWnd(bool value) {
    EnableCanvas(updateWnd, value);
}

void PatchUIManager::ShowUpdateWnd() {
    // Done even when there is no update window, and then neither of the two is on screen.
    ActiveLaunchWnd(false);
    ActiveLaunchUpdateWnd(true);
}

void PatchUIManager::HideUpdateWnd() {
    ActiveLaunchWnd(true);
    ActiveLaunchUpdateWnd(false);
}

void PatchUIManager::ActiveLaunchSlider(bool value) {
    if (const auto window = launchWnd ? launchWnd->GetComponent<LaunchWnd>() : nullptr)
        window->ActiveSlider(value);
}

void PatchUIManager::AddErrorWndCUID(const std::string& msg) {
    if (const auto window = launchWnd ? launchWnd->GetComponent<LaunchWnd>() : nullptr)
        window->SetDebugTips(Abridge(msg, longestServerText));
}

void PatchUIManager::RemoveErrorWnd() {
    // Acts on the object given to SetPatchDataObj, not on the data handed to the windows.
    if (_patchDataObj) _patchDataObj->ClickConfirmBtn();
}

}  // namespace Patch
