#include "launch_ui/launch_update_wnd.h"

#include "launch/base/player_ids.h"
#include "launch/base/signing.h"
#include "launch/update/patch_update_mgr.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/template_fields.h"
#include "platform/engine/time.h"
#include "services/sdk_util.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<LaunchUpdateWnd>(
    "LaunchUpdateWnd", {{"OnClickStart", &LaunchUpdateWnd::OnClickStart},
                        {"OnClickUpdate", &LaunchUpdateWnd::OnClickUpdate},
                        {"OnClickAppUpdate", &LaunchUpdateWnd::OnClickAppUpdate},
                        {"OnTryAgain", &LaunchUpdateWnd::OnTryAgain},
                        {"OnClickSignOut", &LaunchUpdateWnd::OnClickSignOut},
                        {"OnClickFinish", &LaunchUpdateWnd::OnClickFinish}});

const char* Localized(const char* chinese, const char* english) {
    return PatchUtil::GetLanguage() == "cn" ? chinese : english;
}

void SetActive(const Handle<SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void Track(const char* eventName) {
    PatchUtil::DealShuShuLog(eventName, "", {}, "");
}

}  // namespace

void LaunchUpdateWnd::Bind(TemplateFields& fields) {
    fields.Require("confirmWnd", confirmWnd);
    fields.Require("centerImage", centerImage);
    fields.Require("errorWnd", errorWnd);
    fields.Require("tipsRoot", tipsRoot);
    fields.Require("scalder", scalder);
    fields.Require("infoContent", infoContent);
    fields.Require("infoContentSize", infoContentSize);
    fields.Require("infoContentSpeed", infoContentSpeed);
    fields.Require("ErrorTipTxt", ErrorTipTxt);
    fields.Require("ErrorWndbtnTxt", ErrorWndbtnTxt);
    fields.Require("ErrorWndbtnTxt1", ErrorWndbtnTxt1);

    fields.Read("resUpdateWnd", resUpdateWnd);
    fields.Read("progressBG", progressBG);
    fields.Read("BG_img", BG_img);
    fields.Read("webViewParent", webViewParent);
    fields.Read("webView", webView);
    fields.Read("txtUpdateNoticeTitle", txtUpdateNoticeTitle);
    fields.Read("ProcesssNum", ProcesssNum);
    fields.Read("CenterImageUpdateWndTxt", CenterImageUpdateWndTxt);
    fields.Read("CenterImageTipTxt", CenterImageTipTxt);
    fields.Read("CenterImagebtnTxt", CenterImagebtnTxt);
    fields.Read("CenterImagebtnTxt1", CenterImagebtnTxt1);
    fields.Read("ConfirmTipTxt", ConfirmTipTxt);
    fields.Read("ConfirmWndbtnTxt", ConfirmWndbtnTxt);
    fields.Read("ConfirmWndbtnTxt1", ConfirmWndbtnTxt1);
}

void LaunchUpdateWnd::Awake() {
    if (BG_img) PatchUIManager::Instance()->FitBackground(*BG_img);
}

void LaunchUpdateWnd::InitDataObj(std::shared_ptr<PatchDataObj> data) {
    patchDataObj = std::move(data);
    m_dataChanged = Data().NotGCPropertyChanged.Subscribe(
        [this](DataObj&, std::string_view propertyName) { OnEntityObjChangeHandler(propertyName); });
}

void LaunchUpdateWnd::Start() {
    m_started = true;
    scalder->interactable = false;
    scalder->SetValue(0);
    scalder->SetMaxValue(1);
    for (const auto& panel : {confirmWnd, centerImage, errorWnd}) SetActive(panel, false);
    signOutBtn = FindInChild(&Owner(), "signOutBtn");
    updateBtn = FindInChild(&Owner(), "updateBtn");
    SetUpdateBtnVisible(false);
    // Hidden until now, so that no frame shows it with its panels as the template left them.
    PatchUIManager::Instance()->ShowUpdateWnd();
    CheckAndStartDownload();
}

bool LaunchUpdateWnd::CheckAndStartDownload() {
    if (OnUpdateStatus()) return false;
    if (IsFailure(Data().patchErrorType())) {
        ShowErrorPanel();
        return false;
    }
    if (Data().totalDownloadBytes() > 0) CheckWifiAutoUpdate();
    return true;
}

void LaunchUpdateWnd::OnEntityObjChangeHandler(std::string_view propertyName) {
    if (!m_started) return;  // its first start acts on whatever has happened by then
    if (propertyName == "patchState") {
        OnPatchState();
    } else if (propertyName == "patchErrorType") {
        OnPatchErrorType();
    } else if (propertyName == "updateStatus") {
        OnUpdateStatus();
    }
}

void LaunchUpdateWnd::OnPatchState() {
    const PatchState state = Data().patchState();
    // By the state, not the error type: the domain step clears that before each of its own tries.
    if (state != PatchState::Error) SetActive(errorWnd, false);
    if (state == PatchState::Download || state == PatchState::DownloadNotice) {
        PatchUIManager::Instance()->ShowUpdateWnd();
    }
    if (state == PatchState::DownloadNotice) CheckWifiAutoUpdate();
}

void LaunchUpdateWnd::OnPatchErrorType() {
    if (!IsFailure(Data().patchErrorType())) return;
    PatchUIManager::Instance()->ShowUpdateWnd();
    ShowErrorPanel();
}

void LaunchUpdateWnd::ShowErrorPanel() {
    SetActive(errorWnd, true);
    ErrorTipTxt->SetText(
        Localized("互联网已断开连接，请重试。", "The internet has disconnected, please retry."));
    ErrorWndbtnTxt->SetText(Localized("重试", "RETRY"));
    ErrorWndbtnTxt1->SetText(Localized("取消", "NO"));
}

bool LaunchUpdateWnd::OnUpdateStatus() {
    const PatchDataObj& data = Data();
    if (!data.IsWholePackageUpdate()) return false;
    const Handle<LaunchUpdateWnd> self = this;
    const auto update = [self] {
        if (self) self->OnNoticeUpdate();
    };
    const auto close = [self] {
        if (self) self->OnNoticeClose();
    };
    PatchUIManager::Instance()->AddNoticeWnd(data.updateNoticeUrl, data.updateNoticeReach,
                                             data.updateNoticeTittle, data.forceUpdate, update, close);
    Track("UpdateWindow_show");
    return true;
}

void LaunchUpdateWnd::OnNoticeUpdate() {
    OnClickAppUpdate();
    Track("UpdateWindow_update");
}

void LaunchUpdateWnd::OnNoticeClose() {
    if (Data().forceUpdate) {
        OnClickSignOut();
    } else {
        Data().StartDownload();
        PatchUIManager::Instance()->RemoveUpdateWnd();
        Data().setUpdateStatus(0);
    }
    Track("UpdateWindow_start");
}

void LaunchUpdateWnd::Update() {
    if (!patchDataObj || patchDataObj->downloaders.empty()) return;
    speedLastValue = m_speed.Measure(ToMegabytes(Data().currentDownloadBytes()), GetTime().RealTime());
    UpdateInfoContent(speedLastValue);
}

void LaunchUpdateWnd::UpdateInfoContent(float speed) {
    const PatchDataObj& data = Data();
    infoContentSize->SetText(
        fmt::format("{}[{:.1f}MB/{:.1f}MB]", Localized("正在下载资源", "Download Resources"),
                    ToMegabytes(data.currentDownloadBytes()), ToMegabytes(data.totalDownloadBytes())));
    infoContentSpeed->SetText(fmt::format("{}:{:.1f}MB/s", Localized("速度", "Speed"), speed));
    scalder->SetValue(data.DownloadedShare());
}

void LaunchUpdateWnd::CheckWifiAutoUpdate() {
    Log::Info("CheckWifiAutoUpdate");
    PatchUtil::SendLogCodeToServer(ServerLogCode::CheckWifiAutoStartUpdate, "IsWifiOpen");
    OnClickStart();
}

void LaunchUpdateWnd::OnClickUpdate() {
    Log::Info("OnClickUpdate");
    PatchUtil::SendLogCodeToServer(ServerLogCode::ClickUpdateBtn, "IsWifiOpen false");
    OnClickStart();
}

void LaunchUpdateWnd::OnClickStart() {
    Log::Info("【热更新】点击开始下载");
    SetActive(confirmWnd, false);
    SetUpdateBtnVisible(false);
    SetProgressInfoVisible(true);
    m_speed = {};
    SDKUtil::AFLogEventC({{"funcName", std::string("af_update")}, {"cuid", PatchUtil::Getcuid()}});
    Data().ClickConfirmBtn();
}

void LaunchUpdateWnd::OnClickAppUpdate() {
    const std::string& url = Data().fullPackageUrl;
    if (Trim(url).empty()) {
        infoContent->SetText("No url to download package");
    } else if (Trim(url).ends_with(".apk")) {
        PatchUpdateMgr::Instance()->DownloadAPK(Data().onlineBigVersion);
    } else {
        GetApplication().openUrl(url);
    }
}

void LaunchUpdateWnd::OnTryAgain() {
    SetUpdateBtnVisible(false);
    SetActive(errorWnd, false);
    if (patchDataObj) patchDataObj->ClickConfirmBtn();
    PatchUtil::SendLogCodeToServer(ServerLogCode::DownloadPackageOnTryAgain, "");
}

void LaunchUpdateWnd::OnClickSignOut() {
    Log::Info("OnClickSignOut");
    GetApplication().Quit();
}

void LaunchUpdateWnd::OnClickFinish() {
    Log::Error("OnClickFinish");
}

void LaunchUpdateWnd::SetUpdateBtnVisible(bool visible) {
    for (const auto& part : {resUpdateWnd, signOutBtn, updateBtn}) SetActive(part, visible);
    SetActive(tipsRoot, !visible);
}

void LaunchUpdateWnd::SetProgressInfoVisible(bool visible) {
    SetActive(centerImage, true);
    SetActive(progressBG, visible);
    if (infoContent) infoContent->Owner().SetActive(visible);
}

Handle<SceneObject> LaunchUpdateWnd::FindInChild(ObjectHandle root, std::string_view name) {
    return PatchUIManager::FindInChild(std::move(root), name);
}

PatchDataObj& LaunchUpdateWnd::Data() const {
    if (!patchDataObj) throw std::logic_error("the update window has no launch data");
    return *patchDataObj;
}

}  // namespace Patch
