#include "launch_ui/launch_wnd.h"

#include "launch/base/client_config.h"
#include "launch/base/patch_http_mgr.h"
#include "launch/base/signing.h"
#include "launch/update/server_answers.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "platform/engine/template_fields.h"
#include "platform/engine/time.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<LaunchWnd>("LaunchWnd");

constexpr int communityShown = 1;
constexpr int communityHidden = 2;

void StoreCommunity(int enable, const std::string& url) {
    GetPreferences().SetInt(LaunchWnd::COMMUNITY_ENABLE, enable);
    GetPreferences().SetString(LaunchWnd::COMMUNITY_URL, url);
    GetPreferences().Save();
}

}  // namespace

void LaunchWnd::Bind(TemplateFields& fields) {
    fields.Require("Tips", Tips);
    fields.Require("CommunityBtn", CommunityBtn);
    fields.Read("DebugTips", DebugTips);
    fields.Read("BG_img", BG_img);
    fields.Read("slider", slider);
}

void LaunchWnd::Awake() {
    if (BG_img) PatchUIManager::Instance()->FitBackground(*BG_img);
}

void LaunchWnd::InitDataObj(std::shared_ptr<PatchDataObj> data) {
    patchDataObj = std::move(data);
    m_dataChanged = patchDataObj->NotGCPropertyChanged.Subscribe(
        [this](DataObj&, std::string_view propertyName) { OnEntityObjChangeHandler(propertyName); });
}

void LaunchWnd::Start() {
    UpdateStepText();
    RequestMenuData();
    m_communityClicked = CommunityBtn->onClick.Subscribe([this] {
        if (!m_RecordUrl.empty()) GetApplication().openUrl(m_RecordUrl);
    });
    CommunityBtn->Owner().SetActive(GetPreferences().GetInt(COMMUNITY_ENABLE, communityHidden) ==
                                    communityShown);
}

void LaunchWnd::Update() {
    if (!slider) return;
    totolTime += GetTime().DeltaTime();
    if (totolTime > MaxTime) {
        MaxTime *= 2;
        totolTime = 0;
    }
    slider->SetValue(totolTime / MaxTime);
}

void LaunchWnd::SetDebugTips(const std::string& text) {
    if (DebugTips) DebugTips->SetText(text);
}

void LaunchWnd::ActiveSlider(bool value) {
    if (slider) slider->Owner().SetActive(value);
}

void LaunchWnd::OnEntityObjChangeHandler(std::string_view propertyName) {
    if (propertyName != "patchState" && propertyName != "patchStep") return;
    currentStep = patchDataObj->patchStep();
    UpdateStepText();
}

void LaunchWnd::UpdateStepText() {
    Tips->SetText(fmt::format("Loading, please wait patiently ... step[{}]", ToString(currentStep)));
    Log::Info("UpdateStepText step[{}]", ToString(patchDataObj ? patchDataObj->patchStep() : currentStep));
}

void LaunchWnd::RequestMenuData() {
    const auto* const server = FindCurrentServer();
    if (!server) {
        Log::Error("InitUpdateByServerInfo serverinfo == null");
        return;
    }
    const auto onAnswer = [self = Handle(this)](int code, const std::string& body, AddressSpace) {
        if (self) self->OnMenuResponse(code, body);
    };
    const auto onFailure = [](const std::string&) { StoreCommunity(communityHidden, ""); };
    PatchHttpMgr::Instance()->CreateHttpPostRequest(
        server->commonServerAddress + "/api/service/v1/client-menu/get-menu-list",
        PatchUtil::CommonRequestParameterWebRequest(), onAnswer, onFailure);
}

void LaunchWnd::OnMenuResponse(int code, const std::string& body) {
    try {
        const auto answer = ParseRecord<HomeMenuRoot>(body);
        if (answer.code == answerOk && !answer.data.home_menu.empty()) {
            const HomeMenuItem& community = answer.data.home_menu.front();
            m_RecordUrl = community.action_content;
            CommunityBtn->Owner().SetActive(community.enable == communityShown);
            return StoreCommunity(community.enable, m_RecordUrl);
        }
        Log::Error("RequestMenuData Parse Json Error {} {}", code, body);
    } catch (const JsonError& error) {
        Log::Error("RequestMenuData Exception {} {}", code, error.what());
    }
    StoreCommunity(communityHidden, "");
}

}  // namespace Patch
