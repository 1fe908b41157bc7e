// The window for whenever the launch needs the player: it opens the notice of a new application, shows the
// download, and reports a failure with a retry. It answers through the launch data. Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "launch/update/patch_data_obj.h"
#include "launch_ui/download_speed.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"

namespace Patch {

class LaunchUpdateWnd final : public Platform::Component {
public:
    using ObjectHandle = Platform::Handle<Platform::SceneObject>;
    using LabelHandle = Platform::Handle<Platform::Label>;

    void InitDataObj(std::shared_ptr<PatchDataObj> data);

    /// Reacts to the change that created the window, which it was too late to hear. False when the player
    /// has to choose first.
    bool CheckAndStartDownload();
    /// Starts the download without asking, on any kind of network.
    void CheckWifiAutoUpdate();

    // For the template's buttons.
    void OnClickStart();
    void OnClickUpdate();
    void OnClickAppUpdate();
    void OnTryAgain();
    void OnClickSignOut();
    void OnClickFinish();

    void SetUpdateBtnVisible(bool visible);
    /// The centre panel is shown either way.
    void SetProgressInfoVisible(bool visible);
    void GetUpdateNotice() {}
    static ObjectHandle FindInChild(ObjectHandle root, std::string_view name);

    ObjectHandle confirmWnd, centerImage, resUpdateWnd, progressBG, errorWnd, tipsRoot, signOutBtn, updateBtn,
        BG_img;
    LabelHandle infoContent, infoContentSize, infoContentSpeed, ErrorTipTxt, ErrorWndbtnTxt, ErrorWndbtnTxt1;
    Platform::Handle<Platform::Slider> scalder;

    // A template may bind these for the game code; the window leaves them as they are.
    ObjectHandle webViewParent, webView;
    LabelHandle txtUpdateNoticeTitle, ProcesssNum, CenterImageUpdateWndTxt, CenterImageTipTxt,
        CenterImagebtnTxt, CenterImagebtnTxt1, ConfirmTipTxt, ConfirmWndbtnTxt, ConfirmWndbtnTxt1;

private:
    void Bind(Platform::TemplateFields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void OnEntityObjChangeHandler(std::string_view propertyName);
    void OnPatchState();
    void OnPatchErrorType();
    bool OnUpdateStatus();
    void OnNoticeUpdate();
    void OnNoticeClose();
    void ShowErrorPanel();
    void UpdateInfoContent(float speed);
    /// Throws before `InitDataObj`.
    PatchDataObj& Data() const;

    std::shared_ptr<PatchDataObj> patchDataObj;
    Platform::Subscription m_dataChanged;
    DownloadSpeed m_speed;
    /// MB a second.
    float speedLastValue = 0;
    bool m_started = false;
};

}  // namespace Patch
