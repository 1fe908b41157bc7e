// The client of the domain service, which names the servers to use, and of the version service, which
// says what is new. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "launch/base/client_config.h"
#include "launch/base/scene_singleton.h"
#include "launch/update/server_answers.h"
#include "launch/update/version_data.h"
#include "launch/update/version_number.h"
#include "platform/net/ip_end_point.h"

namespace Patch {

class PatchDataObj;

class PatchUpdateMgr final : public SceneSingleton<PatchUpdateMgr> {
public:
    using Finish = std::function<void(bool succeeded)>;
    /// Decides when `retry`, which sends the request again, is run.
    using DelayAction = std::function<void(int triesLeft, std::function<void()> retry)>;

    /// The further tries that a launch grants the version request.
    static constexpr int TRYTIMES = 5;

    static std::string GetBigVersion();
    static std::int32_t VersionToNumber(std::string_view version) { return PackVersion(version); }
    static std::string NumberToVersion(std::int32_t number) { return UnpackVersion(number); }
    /// Defaults without the runtime version file; throws when it is damaged.
    static VersionData GetVersion();
    static bool IsWifiOpen();

    /// Takes the version service's address from the configuration.
    void InitUpdate();
    /// Asks the domain service until it answers. Each failure sets `FetchDomainError` until the next request,
    /// which follows after a pause that grows from 1 s to 10 s, or as soon as `AskDomainAgain` is called.
    Platform::Routine InitDomainInfo(std::shared_ptr<PatchDataObj> patchDataObj);
    /// Ends the pause after a failed domain request, so that the next one is sent in this frame. Does nothing
    /// while a request is out or no domain step is running.
    void AskDomainAgain() { m_domainAskedAgain = true; }
    /// One request, which ends in `FetchDomainError` or in the state `LoadDomainInfo`.
    void LoadDomainInfo(const ClientConfig::DomainInfo& domainInfo,
                        std::shared_ptr<PatchDataObj> patchDataObj);

    /// Makes at most `tryTimes` + 1 requests, then calls `finish` once.
    void FetchOnlineVersion(Finish finish, int tryTimes, DelayAction delayAction);
    /// The last version answer that could be read.
    const std::optional<OnlineVersionResponse>& ParseVersionResponse() const { return onlineVersionResponse; }
    /// The space of the address that it came from, which is what the addresses that it names may reach:
    /// the answer is not signed, so a service on the internet names nothing of the player's networks.
    Platform::AddressSpace VersionAnswerSpace() const { return versionAnswerSpace; }

    /// Empty until a domain answer names one.
    const std::string& GetAccountServerAddress() const { return accountServerAddress; }
    /// Has the native adapter install the package that the last version answer named.
    void DownloadAPK(std::int32_t newBigVersion) const;

private:
    struct VersionRequest;

    /// Ends after `seconds` of real time, or in the first frame after `AskDomainAgain`.
    Platform::Wait PauseUnlessAskedAgain(float seconds);
    void OnDomainAnswer(const std::string& text, PatchDataObj& patchDataObj);
    void OnVersionAnswer(const std::string& text, Platform::AddressSpace from, const VersionRequest& request);

    std::string versionRequestUrl;
    std::string accountServerAddress;
    std::string appUpdateUrl;
    std::optional<OnlineVersionResponse> onlineVersionResponse;
    Platform::AddressSpace versionAnswerSpace = Platform::AddressSpace::Public;
    std::optional<DomainResponse> domainResponse;
    bool m_domainAskedAgain = false;
};

}  // namespace Patch
