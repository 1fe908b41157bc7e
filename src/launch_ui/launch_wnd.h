// The first screen of every launch: the current step, a bar that moves on time alone, a line for user-id
// errors, and the community button. It only reads the launch data. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "launch/update/patch_data_obj.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"

namespace Patch {

class LaunchWnd final : public Platform::Component {
public:
    // Preference keys, without the user prefix, for what the menu service last said.
    static constexpr const char* COMMUNITY_ENABLE = "community_enable";
    static constexpr const char* COMMUNITY_URL = "community_url";

    void InitDataObj(std::shared_ptr<PatchDataObj> data);
    void SetDebugTips(const std::string& text);
    void ActiveSlider(bool value);

    Platform::Handle<Platform::Label> Tips;
    Platform::Handle<Platform::Button> CommunityBtn;
    // A template may leave these out.
    Platform::Handle<Platform::Label> DebugTips;
    Platform::Handle<Platform::SceneObject> BG_img;
    Platform::Handle<Platform::Slider> slider;

private:
    void Bind(Platform::TemplateFields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void OnEntityObjChangeHandler(std::string_view propertyName);
    void UpdateStepText();
    void RequestMenuData();
    void OnMenuResponse(int code, const std::string& body);

    std::shared_ptr<PatchDataObj> patchDataObj;
    PatchStep currentStep = PatchStep::None;
    /// Seconds into the bar's current pass, and that pass's length.
    float totolTime = 0;
    float MaxTime = 5;
    std::string m_RecordUrl;
    Platform::Subscription m_dataChanged;
    Platform::Subscription m_communityClicked;
};

}  // namespace Patch
