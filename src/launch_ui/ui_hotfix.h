// A hot-update screen for the game code: the company's logo, the health advice, then the step text. It shows
// that text once and does not follow the update. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "launch/update/patch_data_obj.h"
#include "launch_ui/ui_base.h"
#include "platform/ui/advanced_label.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"

namespace Patch {

/// `InitInstance` starts the intro. It throws when the template lacks one of the widgets.
class UIHotfix : public UIBase {
public:
    using DataCallback = std::function<void(PatchDataObj&)>;

    class ErrorTipsData {
    public:
        ErrorTipsData(std::string msg, DataCallback callback, bool onlyOK)
            : m_msg(std::move(msg)), m_callback(std::move(callback)), m_onlyOK(onlyOK) {}

        /// A string-table key, whose "{0}" is the failed file. When empty, the launch data's message shows.
        const std::string& Msg() const { return m_msg; }
        /// For the confirm button.
        const DataCallback& Callback() const { return m_callback; }
        /// Hides the cancel button.
        bool OnlyOK() const { return m_onlyOK; }

    private:
        std::string m_msg;
        DataCallback m_callback;
        bool m_onlyOK;
    };

    std::string GetResPath() const override { return "Layout_Hotfix"; }
    void GUIEvent(ObjectHandle /*obj*/, std::int32_t /*index*/) override {}
    /// `param` is empty or a `shared_ptr<PatchDataObj>`; anything else throws `std::bad_any_cast`.
    void OnShow(const std::any& param) override;
    void HideUI() override;
    void Dispose() override;

    /// Whether the device's only way to the internet is mobile data.
    static bool Is3GOR2G();

protected:
    void OnResourceInited() override;
    virtual void OnEntityObjChangeHandler(DataObj& /*sender*/, std::string_view /*propertyName*/) {}

    // Nothing in this class calls the rest: it is for a subclass that follows the update. Those that read the
    // launch data throw `std::logic_error` before `OnShow` has given it.

    /// Confirms at once, except on mobile data, where it asks the player.
    void ConfirmDownload();
    /// The dialog stays open when it is confirmed. Cancelling it quits.
    void ShowTips(std::string content, DataCallback onConfirm, bool showCancel = true);
    /// Shows nothing, as long as `ERROR_TIPS` is empty.
    void ShowErrorTips();
    /// From 0 to 1.
    void ShowProgress(float value);
    void HideProgress();
    void SetStepText(std::string text);
    /// In place of the logo.
    void ShowMainZone();
    void SetMainZoneActive(bool active);
    void OnPatchStateChanged() {}
    static void Confirm(PatchDataObj& data) { data.ClickConfirmBtn(); }
    static void Quit(PatchDataObj& data);

private:
    void FindWidgets();
    ObjectHandle FindWidget(const std::string& name, const ObjectHandle& below);
    const std::shared_ptr<PatchDataObj>& Data() const;

    const std::map<ErrorType, ErrorTipsData> ERROR_TIPS{};
    ObjectHandle imgCompany, goHealth, imgHealth, goTips, goUpdate, imgMain;
    Platform::Handle<Platform::AdvancedLabel> txtTips, txtStep, txtProgress;
    Platform::Handle<Platform::Button> btnConfirm, btnCancel;
    Platform::Handle<Platform::Slider> sliderProgress;
    std::shared_ptr<PatchDataObj> patchDataObj;
    Platform::Subscription m_dataChanges;
};

}  // namespace Patch
