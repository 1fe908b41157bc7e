// The running application: its folders, its pace, and the ways out of it. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/event.h"

namespace Platform {

class Application {
public:
    /// The installed application's folder, read-only.
    std::filesystem::path dataPath;
    /// The folder for what must outlive the run. It is this process's alone.
    std::filesystem::path persistentDataPath;

    /// 0 or less lets frames run as fast as they can.
    int targetFrameRate = 60;
    /// When false, the scene stands still while the application has no focus.
    bool runInBackground = true;

    /// Hands an address to the system, which picks the program for it.
    std::function<void(const std::string& url)> openUrl;

    /// Raised once, after the last frame and before the scene is destroyed.
    Event<> quitting;

    /// Makes this frame the last. The first call decides the exit status.
    void Quit(int exitStatus = 0) { m_exitStatus = m_exitStatus.value_or(exitStatus); }
    /// Nothing until `Quit` is called.
    std::optional<int> ExitStatus() const { return m_exitStatus; }

private:
    std::optional<int> m_exitStatus;
};

Application& GetApplication();

}  // namespace Platform
