// The frame loop and the owner of everything that it drives. The thread that creates it is the main
// thread. While it lives, `GetScene`, `GetTime` and their like give its parts; without one they throw.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/event.h"
#include "platform/core/file.h"
#include "platform/engine/application.h"
#include "platform/engine/device_facts.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/preferences.h"
#include "platform/engine/quality.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/services.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"
#include "platform/engine/url_opener.h"

namespace Platform {

struct EngineOptions {
    std::filesystem::path appFolder;
    /// Created when it is missing.
    std::filesystem::path dataFolder;
    Settings settings;
    DeviceFacts device;
    Screen screen;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::function<void(const std::string&)> openUrl = OpenUrlOnDesktop;
};

class Engine {
public:
    /// Throws when the data folder cannot be made, or another launcher is using it.
    explicit Engine(EngineOptions options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    /// Raises `quitting`, destroys the scene and the services, and saves the preferences.
    ~Engine();

    /// One frame: `inputPhase`, posted work, first starts, updates, routines, `drawPhase`, destruction.
    void Step();
    /// Handles signals, and steps at the target frame rate until `IsQuitting`. Gives the exit status.
    int Run();

    /// From now on SIGINT and SIGTERM ask for a clean end. If the engine is still there 15 seconds later,
    /// the process is killed.
    static void HandleSignals();
    /// After `Application::Quit` or such a signal. Work that blocks the main thread should then give up.
    bool IsQuitting() const;

    /// Tells the components when the focus changes; losing it saves the preferences.
    void SetFocus(bool focused);

    /// Where a display joins the frame.
    Event<> inputPhase;
    Event<> drawPhase;

private:
    friend Application& GetApplication();
    friend const DeviceFacts& GetDeviceFacts();
    friend std::shared_ptr<MainThread> GetMainThread();
    friend Preferences& GetPreferences();
    friend Quality& GetQuality();
    friend Scene& GetScene();
    friend Screen& GetScreen();
    friend Services& GetServices();
    friend const Settings& GetSettings();
    friend Time& GetTime();

    std::unique_ptr<File> m_dataFolderLock;
    Settings m_settings;
    DeviceFacts m_device;
    Screen m_screen;
    Quality m_quality;
    Application m_application;
    Time m_time;
    Preferences m_preferences;
    std::shared_ptr<MainThread> m_mainThread = std::make_shared<MainThread>();
    Services m_services;
    Scene m_scene;
    bool m_focused = true;
};

Engine& GetEngine();

}  // namespace Platform
