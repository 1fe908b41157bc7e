/*
 * Runs the hot-update panel from loading to disposal. Loading looks up the widgets once and starts
 * a timed intro on the global host, which works on its own copies of the handles and stops if the
 * panel has gone. Showing the panel stores the launch data and subscribes to it; hiding or
 * disposing drops that subscription first. The dialog and progress methods work on the same
 * widgets, so the template must be loaded before they are called, and those that go through `Data`
 * need `OnShow` to have received launch data as well.
 */
#include "launch_ui/ui_hotfix.h"

#include <fmt/core.h>

#include "extend/app_utils.h"
#include "launch/base/language.h"
#include "launch/base/launch_times.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/engine/device_facts.h"
#include "platform/ui/image.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr float logoFadeSeconds = 1;
constexpr float crossFadeSeconds = 0.3F;
constexpr float introTailSeconds = 0.1F;

// Throws instead of returning null, so callers can use the result directly. `widget` itself must
// not be null.
template <typename T>
T& ComponentOf(const Handle<SceneObject>& widget) {
    const auto component = widget->GetComponent<T>();
    if (!component)
        throw std::runtime_error(fmt::format("\"{}\" has no {}", widget->name, TypeName(typeid(T))));
    return *component;
}

/// The intro runs on the global host and may outlive the panel, so it holds handles and no `UIHotfix`.
struct IntroWidgets {
    Handle<SceneObject> panel, imgCompany, goHealth, imgHealth, imgMain, goUpdate;
};

// Takes the widgets by value, so they live in the coroutine's frame across the waits. A reference
// would dangle, because the caller passes a temporary.
Routine PlayIntro(IntroWidgets widgets) {
    co_await WaitSeconds(LOGO_SHOW_TIME);
    // The panel may have been destroyed during the wait. Its handle then tests false, and the
    // other widgets must not be touched.
    if (!widgets.panel) co_return;
    ComponentOf<Image>(widgets.imgCompany).FadeTo(0, logoFadeSeconds);
    widgets.goHealth->SetActive(true);
    ComponentOf<Image>(widgets.imgMain).SetEnabled(false);
    ComponentOf<Image>(widgets.imgHealth).FadeTo(1, crossFadeSeconds);

    co_await WaitSeconds(ADVICE_SHOW_TIME);
    if (!widgets.panel) co_return;
    if (widgets.imgHealth) ComponentOf<Image>(widgets.imgHealth).FadeTo(0, crossFadeSeconds);
    if (widgets.imgMain) {
        ComponentOf<Image>(widgets.imgMain).FadeTo(1, crossFadeSeconds);
        ComponentOf<Image>(widgets.imgMain).SetEnabled(true);
    }
    widgets.goUpdate->SetActive(true);
    co_await WaitSeconds(introTailSeconds);
}

}  // namespace

// Replaces the base's body without calling it, so `Init` does not run for this panel.
// `FindWidgets` has to come first, since everything after it uses the handles it sets.
void UIHotfix::OnResourceInited() {
    FindWidgets();
    goHealth->SetActive(false);
    ComponentOf<Image>(imgMain).SetEnabled(false);
    txtProgress->Owner().SetActive(false);

    btnCancel->onClick.Clear();
    // Captures the dialog's handle and not `this`. This listener stays for good: `ShowTips`
    // replaces the confirm button's listener, but only shows or hides the cancel button.
    btnCancel->onClick.Add([tips = goTips] {
        tips->SetActive(false);
        GetApplication().Quit();
    });

    ComponentOf<Image>(imgCompany).FadeTo(1, logoFadeSeconds);
    AppUtils::GetGlobalHost().StartRoutine(
        PlayIntro({GetSceneObject(), imgCompany, goHealth, imgHealth, imgMain, goUpdate}));
}

// The order matters: `goUpdate` and `goTips` must be set before the widgets that are searched for
// below them. The first missing widget or component throws, which leaves the later handles unset.
void UIHotfix::FindWidgets() {
    const ObjectHandle panel = GetSceneObject();
    imgCompany = FindWidget("Image_Company", panel);
    goHealth = FindWidget("Zone_Health", panel);
    imgHealth = FindWidget("Image_Health", panel);
    goUpdate = FindWidget("Zone_Main", panel);
    txtStep = &ComponentOf<AdvancedLabel>(FindWidget("Text_Step", goUpdate));
    goTips = FindWidget("Zone_Tip", panel);
    txtTips = &ComponentOf<AdvancedLabel>(FindWidget("Text_Content", goTips));
    btnConfirm = &ComponentOf<Button>(FindWidget("Button_Confirm", goTips));
    btnCancel = &ComponentOf<Button>(FindWidget("Button_Cancel", goTips));
    imgMain = FindWidget("Image_Main", panel);
    txtProgress = &ComponentOf<AdvancedLabel>(FindWidget("Text_Percentage", goUpdate));
    sliderProgress = &ComponentOf<Slider>(FindWidget("Slider_Progress", goUpdate));
}

Handle<SceneObject> UIHotfix::FindWidget(const std::string& name, const ObjectHandle& below) {
    ObjectHandle widget = GetSceneObjectByName(name, below);
    if (!widget) throw std::runtime_error(fmt::format("\"{}\" has no widget \"{}\"", below->name, name));
    return widget;
}

void UIHotfix::OnShow(const std::any& param) {
    // A wrong type throws before the assignment, so the panel keeps its earlier data and
    // subscription. An empty `param` clears both.
    patchDataObj = param.has_value() ? std::any_cast<std::shared_ptr<PatchDataObj>>(param) : nullptr;
    m_dataChanges = {};
    if (!patchDataObj) return;
    m_dataChanges = patchDataObj->NotGCPropertyChanged.Subscribe(
        [this](DataObj& sender, std::string_view name) { OnEntityObjChangeHandler(sender, name); });
    SetStepText(patchDataObj->progressDoingText());
}

void UIHotfix::HideUI() {
    // The listener holds a bare `this`, so it is removed before the base runs `UnRegister` and
    // `OnClose`.
    m_dataChanges = {};
    UIBase::HideUI();
}

void UIHotfix::Dispose() {
    m_dataChanges = {};
    UIBase::Dispose();
}

// True on any carrier network, whatever its generation.
bool UIHotfix::Is3GOR2G() {
    return GetDeviceFacts().reachability == NetworkReachability::ViaCarrierDataNetwork;
}

const std::shared_ptr<PatchDataObj>& UIHotfix::Data() const {
    if (!patchDataObj) throw std::logic_error("the hot-update panel was shown without launch data");
    return patchDataObj;
}

void UIHotfix::ConfirmDownload() {
    const auto data = Data();  // a listener of the confirmation may show the panel with other data
    // Every other state of the network confirms at once, without a dialog.
    if (!Is3GOR2G()) {
        SetMainZoneActive(false);
        return Confirm(*data);
    }
    ShowMainZone();
    // The intro keeps this image disabled until the advice is over, so it is enabled here in case
    // the dialog comes earlier.
    ComponentOf<Image>(imgMain).SetEnabled(true);
    ShowTips(
        FillPattern(Language::GetStr("hotupdate_load_tips12"), std::to_string(data->totalDownloadBytes())),
        Confirm);
}

void UIHotfix::ShowTips(std::string content, DataCallback onConfirm, bool showCancel) {
    // Without this, the callbacks of earlier dialogs would run again along with the new one.
    btnConfirm->onClick.Clear();
    // The listener shares ownership of the data that was current when the dialog opened, so a
    // later `OnShow` does not change what gets confirmed. With an empty `onConfirm`, the button
    // does nothing and `Data` is not called.
    if (onConfirm)
        btnConfirm->onClick.Add([data = Data(), onConfirm = std::move(onConfirm)] { onConfirm(*data); });
    btnCancel->Owner().SetActive(showCancel);
    txtTips->SetText(std::move(content));
    goTips->SetActive(true);
}

void UIHotfix::ShowErrorTips() {
    // `Data` is read before the table is searched, so a missing `OnShow` throws even when there is
    // no entry to show.
    const auto found = ERROR_TIPS.find(Data()->patchErrorType());
    if (found == ERROR_TIPS.end()) return;
    const ErrorTipsData& tips = found->second;
    ShowTips(tips.Msg().empty() ? Data()->errorMsg
                                : FillPattern(Language::GetStr(tips.Msg()), Data()->errorFileName),
             tips.Callback(), !tips.OnlyOK());
}

void UIHotfix::ShowProgress(float value) {
    // Written so that NaN fails the comparison and becomes 0, like negative values. Anything above
    // 1 becomes 1.
    const float share = value > 0 ? std::min(value, 1.0F) : 0;
    sliderProgress->Owner().SetActive(true);
    txtProgress->Owner().SetActive(true);
    sliderProgress->SetValue(share);
    // The cast cuts the fraction off: 0.456 shows as "45%", and "100%" does not appear while the
    // share is still 0.995.
    txtProgress->SetText(fmt::format("{0}%", static_cast<int>(share * 100)));
}

void UIHotfix::HideProgress() {
    sliderProgress->Owner().SetActive(false);
    txtProgress->Owner().SetActive(false);
}

void UIHotfix::SetStepText(std::string text) {
    txtStep->SetText(std::move(text));
}

void UIHotfix::ShowMainZone() {
    SetMainZoneActive(true);
    imgCompany->SetActive(false);
}

void UIHotfix::SetMainZoneActive(bool active) {
    goUpdate->SetActive(active);
}

// The unused parameter lets this serve as a `DataCallback`.
void UIHotfix::Quit(PatchDataObj& /*data*/) {
    GetApplication().Quit();
}

}  // namespace Patch
