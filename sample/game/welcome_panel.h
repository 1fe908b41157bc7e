// The sample game's only screen: its build number and the news, which the package holds as editor HTML.
#pragma once

#include "launch_ui/ui_base.h"

class WelcomePanel final : public Patch::UIBase {
public:
    std::string GetResPath() const override { return "Layout_Welcome"; }
    void Init() override;
    /// `param` is the build number.
    void OnShow(const std::any& param) override;
    void GUIEvent(Platform::Handle<Platform::SceneObject> /*obj*/, std::int32_t /*index*/) override {}
};
