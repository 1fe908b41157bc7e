// The launcher's root component. It does the earliest work, before any first start: the configuration, the
// network time, the user id and the application settings. It outlives the launch, and keeps a number of
// values on behalf of the game code. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "platform/core/action_queue.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/camera.h"

namespace Patch {

class PatchUIManager;

enum class GamePlayMode { StoryHome, PartyBattle };

/// An index into the engine's quality levels.
enum class EnumGameQuality {
    Default = -1,
    OrviHigh,
    OrviHighCreateCha,
    OrviHighQualityPinDa,
    OrviSceneLowest,
    OrviSceneLow,
    OrviSceneMiddle,
    OrviSceneHigh,
    OrviSceneUltra,
};

class PatchClient final : public Platform::Component {
public:
    struct ClientDeviceInfo {
        std::string country;
        std::string device_lang;
        std::string os_version;
        std::string country1;
        std::string device_type;
    };

    static Platform::Handle<PatchClient> Instance() { return s_instance; }
    /// English, unless a language is stored.
    static void StoreDefaultLanguage();

    /// Applies the application settings. Runs once the user id is known.
    void StartGame();
    /// Adds an overlay camera to the root camera's stack, which is kept in order of depth.
    void PushCameraStack(Platform::Camera& camera);

    /// Asks the account service for a user id unless one is stored, and again 3 s after every failure.
    void TryGetCuid();
    /// One try. With a stored id `callback` runs at once. Either action may be empty.
    void GetCuid(std::function<void()> callback, std::function<void(const std::string&)> errorCallback);

    static inline bool applicationIsQuitting = false;
    /// Reported with every change of focus.
    std::string currentStepName = "None";

    // The rest is for the game code.

    Platform::Handle<Platform::Camera> GetCameraRoot() const { return cameraRoot; }
    void ClearCameraRenderTexture();

    int GetCommonQualityLevel() const { return commonQualityLevel; }
    /// Only stores it.
    void SetCommonQualityLevel(EnumGameQuality level) { commonQualityLevel = static_cast<int>(level); }
    void RefreshQualityLevel() const { ChangeQualityLevel(EnumGameQuality::Default); }
    /// Applies a level, if the engine has it, without making it the common one.
    void ChangeQualityLevel(EnumGameQuality level) const;

    GamePlayMode GetGamePlayMode() const { return m_gamePlayMode; }
    void SetGamePlayMode(GamePlayMode mode) { m_gamePlayMode = mode; }
    float GetFOV() const { return m_filedOfView; }
    void SavePlayerCameraFildOfView(float fieldOfView) { m_filedOfView = fieldOfView; }
    float GetFPS() const { return _fps; }
    void SetFPS(float fps) { _fps = fps; }
    const std::string& GetLastLoginData() const { return LastLoginData; }
    void SaveLastLoginData(std::string data) { LastLoginData = std::move(data); }
    void SetGameStepFlag(std::string name) { currentStepName = std::move(name); }
    static int GetClientPlatform() { return 3; }

    /// 0 is no id, and is ignored.
    void AddAsynEventId(std::int32_t id);
    bool IsAsynEventIdValid(std::int32_t id) const { return m_vAsynEventId.contains(id); }
    void RemoveAsynEventId(std::int32_t id) { m_vAsynEventId.erase(id); }
    void ClearAsynEventId() { m_vAsynEventId.clear(); }
    std::int32_t GetAutoGenerateId() { return autoGenerateId++; }

    static Platform::Routine DelayOneSecond(std::function<void()> action);

    // Hooks that the game code may call and that have no effect in this launcher.
    void AFLogEvent_ActiveApp() {}
    void OpenDebugger() {}
    void OpenFPS() {}
    void BeginQualityByFPS() {}
    void EndQualityByFPS() {}
    void SelectQualityByUser(int /*quality*/) {}
    void SwitchSceneCamera() {}
    void RefreshFOVByDir() {}
    void SetCinemaFollowTarget(Platform::Handle<Platform::SceneObject> /*target*/) {}
    void SetCinemaFollowOnly(Platform::Handle<Platform::SceneObject> /*target*/) {}
    void SetCinemaLookTargetOnly(Platform::Handle<Platform::SceneObject> /*target*/) {}
    void SetCinemaForward(Platform::Handle<Platform::SceneObject> /*target*/, bool /*immediate*/) {}
    void SetCinemaFollowOffset(Platform::Vector3 /*offset*/) {}
    void SetCinemaAimOffset(Platform::Vector3 /*offset*/) {}
    void SetCinemaFieldOfViewByAmplify(bool /*amplify*/) {}

private:
    void Bind(Platform::TemplateFields& fields) override;
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;

    void Init();
    void ChooseQualityLevel();

    static inline Platform::Handle<PatchClient> s_instance;
    /// Brings HTTP results over from the client's thread.
    static inline Platform::ActionQueue _executionQueue;

    Platform::Handle<Platform::Camera> cameraRoot;
    /// Found at creation. Once the game has closed the launcher it is gone for good, and the user-id
    /// request's failures have nowhere to be shown.
    Platform::Handle<PatchUIManager> m_uiManager;
    std::string LastLoginData;
    std::set<std::int32_t> m_vAsynEventId;
    std::int32_t autoGenerateId = 1;
    float m_filedOfView = 15;
    int commonQualityLevel = static_cast<int>(EnumGameQuality::OrviSceneLow);
    float _fps = 0;
    /// The game time of the next try; not above 0 when none is pending.
    double nextGetCuidTime = -1;
    GamePlayMode m_gamePlayMode = GamePlayMode::StoryHome;
};

}  // namespace Patch
