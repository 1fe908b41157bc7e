// A desktop program needs nobody's leave to write a file or show a notice. Main thread only.
#pragma once

#include "platform/device/permissions.h"
#include "platform/engine/main_thread.h"

namespace Platform {

class DesktopPermissions final : public Permissions {
public:
    bool IsGranted(const std::string& /*permission*/) const override { return true; }
    void Request(const std::string& /*permission*/, std::function<void(Answer)> answered) override {
        GetMainThread()->Post([answered = std::move(answered)] { answered(Answer::Granted); });
    }
};

}  // namespace Platform
