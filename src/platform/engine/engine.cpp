#include "platform/engine/engine.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "platform/core/log.h"

namespace Platform {
namespace {

constexpr unsigned secondsToQuit = 15;

Engine* currentEngine = nullptr;
std::atomic<bool> quitSignalled;

std::unique_ptr<File> LockDataFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::system_error(error, "cannot create the data folder " + folder.string());
    // The lock is on the folder itself: that needs no write access, and leaves nothing behind after a crash.
    auto lock = std::make_unique<File>(folder, File::Mode::Read);
    if (!lock->TryLock()) {
        throw std::runtime_error("another launcher is using the data folder " + folder.string() +
                                 "; close it or choose another folder");
    }
    return lock;
}

/// Absolute and without a final "/", because these paths are also cut and joined as text.
std::filesystem::path FolderPath(const std::filesystem::path& folder) {
    const std::filesystem::path path = std::filesystem::absolute(folder);
    return path.has_filename() ? path : path.parent_path();
}

void OnQuitSignal(int /*signal*/) {
    // A frame that never ends (game code in a loop, a full pipe) must not make the process unkillable.
    if (!quitSignalled.exchange(true)) alarm(secondsToQuit);
}

}  // namespace

Engine::Engine(EngineOptions options)
    : m_dataFolderLock(LockDataFolder(options.dataFolder)),
      m_settings(std::move(options.settings)),
      m_device(std::move(options.device)),
      m_screen(options.screen),
      m_time(std::move(options.clock)),
      m_preferences(options.dataFolder / "preferences.json") {
    if (currentEngine) throw std::logic_error("an engine is already running in this process");
    m_application.dataPath = FolderPath(options.appFolder);
    m_application.persistentDataPath = FolderPath(options.dataFolder);
    m_application.openUrl = std::move(options.openUrl);
    currentEngine = this;
}

Engine::~Engine() {
    Log::Guard("a quitting handler", m_application.quitting);
    m_scene.DestroyAll();
    m_mainThread->Close();
    m_services.Clear();
    m_preferences.Save();
    currentEngine = nullptr;
    if (quitSignalled.exchange(false)) alarm(0);
}

void Engine::Step() {
    m_time.BeginFrame();
    Log::Guard("input", inputPhase);
    if (!m_focused && !m_application.runInBackground) return;
    m_mainThread->RunPosted();
    m_scene.StartComponents();
    m_scene.UpdateComponents();
    m_scene.m_routines.ResumeAll();
    Log::Guard("drawing", drawPhase);
    m_scene.DestroyDoomed();
}

void Engine::HandleSignals() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe or a file-size limit is then an error of the write that meets it. A handler, unlike
    // ignoring the signal, is not passed on to child processes.
    action.sa_handler = [](int) {};
    sigaction(SIGPIPE, &action, nullptr);
    sigaction(SIGXFSZ, &action, nullptr);
}

bool Engine::IsQuitting() const {
    return m_application.ExitStatus() || quitSignalled;
}

int Engine::Run() {
    using namespace std::chrono_literals;
    HandleSignals();
    while (!IsQuitting()) {
        const auto start = std::chrono::steady_clock::now();
        Step();
        const int rate = m_application.targetFrameRate;
        if (rate > 0) std::this_thread::sleep_until(start + 1'000'000us / rate);
    }
    return m_application.ExitStatus().value_or(0);
}

void Engine::SetFocus(bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    m_scene.NotifyFocus(focused);
    if (!focused) m_preferences.Save();
}

Engine& GetEngine() {
    if (!currentEngine) throw std::logic_error("no engine is running");
    return *currentEngine;
}

Application& GetApplication() {
    return GetEngine().m_application;
}

const DeviceFacts& GetDeviceFacts() {
    return GetEngine().m_device;
}

std::shared_ptr<MainThread> GetMainThread() {
    return GetEngine().m_mainThread;
}

Preferences& GetPreferences() {
    return GetEngine().m_preferences;
}

Quality& GetQuality() {
    return GetEngine().m_quality;
}

Scene& GetScene() {
    return GetEngine().m_scene;
}

Screen& GetScreen() {
    return GetEngine().m_screen;
}

Services& GetServices() {
    return GetEngine().m_services;
}

const Settings& GetSettings() {
    return GetEngine().m_settings;
}

Time& GetTime() {
    return GetEngine().m_time;
}

}  // namespace Platform
