/*
 * Finds out which servers to use and what version they offer, over two HTTP exchanges. The domain
 * exchange is a coroutine that polls the launch data, into which the callbacks write success or
 * failure, and it repeats with growing pauses. The version exchange has no loop: each try carries
 * its own remaining count and hands the next one to the caller's delay function. They share
 * `versionRequestUrl`, which `InitUpdate` or a domain answer must have set before a version is
 * requested.
 */
#include "launch/update/patch_update_mgr.h"

#include <algorithm>
#include <random>

#include "extend/plugin_resource.h"
#include "launch/base/asset_bundle_path_resolver.h"
#include "launch/base/game_const.h"
#include "launch/base/patch_http_mgr.h"
#include "launch/base/signing.h"
#include "launch/update/patch_data_obj.h"
#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"
#include "services/sdk_android.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

// Initialising this constant is what registers the component, so it matters although nothing reads
// it.
const bool registered = RegisterComponent<PatchUpdateMgr>("PatchUpdateMgr");

// Adds the slash itself, so the server address is expected to come without one at its end.
std::string VersionUrl(const std::string& commonServerAddress) {
    return commonServerAddress + "/" + ClientConfig::Instance.value().getClientConfigApi;
}

TextPairs::value_type ClientVersionField() {
    return {"client_version_code", std::to_string(PackVersion(PatchUpdateMgr::GetBigVersion()))};
}

/// The pauses between the requests to a failing domain service: from 1 s, doubled to at most 10 s, each
/// made up to a fifth longer or shorter at random, so that the players who lost it together do not all come
/// back in the same second.
class DomainRetryPause {
public:
    // The nominal pauses run 1, 2, 4, 8, 10, 10 and so on. The random factor is applied to the
    // result only, never to `m_nominal`, so it does not build up: the first pause lasts 0.8 to 1.2
    // s, and the longest ones 8 to 12 s.
    float Next() {
        const double pause = m_nominal * std::uniform_real_distribution(0.8, 1.2)(Generator());
        m_nominal = std::min(m_nominal * 2, maximumSeconds);
        return static_cast<float>(pause);
    }

private:
    static constexpr double maximumSeconds = 10;

    // Seeded once, at first use, and then shared by all pauses of this process.
    static std::minstd_rand& Generator() {
        static std::minstd_rand generator(std::random_device{}());
        return generator;
    }

    double m_nominal = 1;
};

}  // namespace

/// One try of a version request.
struct PatchUpdateMgr::VersionRequest {
    int TriesLeftAfterThis() const { return std::max(tryTimes - 1, 0); }

    /// Hands the next try to the caller, or gives up and reports `code`.
    void Fail(ServerLogCode code, const std::string& message) const {
        // 0 marks the last try. A start with 5 sends requests with 5, 4, 3, 2, 1 and 0 left, six
        // in all, and only the sixth failure reaches `finish`.
        if (tryTimes <= 0) {
            PatchUtil::SendLogCodeToServer(code, message);
            if (finish) finish(false);
            return;
        }
        // Captures a copy, because the retry may run long after the callback that holds this
        // request is gone. `delayAction` must not be empty when tries are left.
        delayAction(TriesLeftAfterThis(), [failed = *this] {
            failed.service->FetchOnlineVersion(failed.finish, failed.TriesLeftAfterThis(),
                                               failed.delayAction);
        });
    }

    Handle<PatchUpdateMgr> service;
    Finish finish;
    int tryTimes;
    DelayAction delayAction;
};

std::string PatchUpdateMgr::GetBigVersion() {
    return GetSettings().version;
}

VersionData PatchUpdateMgr::GetVersion() {
    const auto file = std::filesystem::path(AssetBundlePathResolver::BundleCacheParentDir()) /
                      GameConst::versionFileNameInSandbox;
    return std::filesystem::exists(file) ? ParseRecord<VersionData>(ReadFileText(file)) : VersionData();
}

bool PatchUpdateMgr::IsWifiOpen() {
    return SDKAndroid::IsWifiOpen();
}

// Without a current server the old address stays. A matching domain answer writes the same field,
// so whichever comes later wins.
void PatchUpdateMgr::InitUpdate() {
    const auto* const server = FindCurrentServer();
    if (!server) {
        Log::Error("InitUpdateByServerInfo serverinfo == null");
        return;
    }
    versionRequestUrl = VersionUrl(server->commonServerAddress);
    Log::Info("InitUpdateByServerInfo versionRequestUrl={}", versionRequestUrl);
}

Routine PatchUpdateMgr::InitDomainInfo(std::shared_ptr<PatchDataObj> patchDataObj) {
    // Set only by an answer that had an entry for this client's tag; the launch state is left as
    // it is.
    if (domainResponse) co_return;
    const auto* const configured = ClientConfig::Instance.value().GetCurDomainInfo();
    if (!configured) {
        // With no domain to ask, the step counts as done and the address from the configuration
        // stays in use.
        patchDataObj->LoadDomainDene();
        co_return;
    }

    // The routine runs on another host, which may outlive this component.
    const Handle<PatchUpdateMgr> self = this;
    // Copied, so that the later requests do not depend on a pointer into the configuration across
    // suspensions.
    const ClientConfig::DomainInfo domain = *configured;
    DomainRetryPause pause;
    LoadDomainInfo(domain, patchDataObj);
    while (true) {
        // The callbacks report only through the launch data, so this looks once a frame. The error
        // is tested before the state, since a failed request leaves the state unchanged.
        const bool failed = patchDataObj->patchErrorType() != ErrorType::None;
        if (!failed && patchDataObj->patchState() == PatchState::LoadDomainInfo) co_return;
        if (!failed) {
            co_await NextFrame();
            continue;
        }
        // The error panel stays up meanwhile, and its RETRY ends the pause. A press counts only between a
        // failure and the next request, so each sends one at most; the pauses grow whether or not anyone
        // pressed.
        Wait pauseOrRetry = self->PauseUnlessAskedAgain(pause.Next());
        co_await pauseOrRetry;
        self->m_domainAskedAgain = false;
        // Must come before the request: cleared afterwards, it could wipe out a failure that the
        // new request has already reported, and left in place it would read as a new one.
        patchDataObj->setPatchErrorType(ErrorType::None);
        self->LoadDomainInfo(domain, patchDataObj);
    }
}

// The deadline is fixed when this is called, not when the result is awaited.
Wait PatchUpdateMgr::PauseUnlessAskedAgain(float seconds) {
    return Wait([self = Handle(this), end = GetTime().RealTime() + seconds] {
        return !self || self->m_domainAskedAgain || GetTime().RealTime() >= end;
    });
}

void PatchUpdateMgr::LoadDomainInfo(const ClientConfig::DomainInfo& domainInfo,
                                    std::shared_ptr<PatchDataObj> patchDataObj) {
    const TextPairs custom{ClientVersionField()};
    const auto onAnswer = [self = Handle(this), patchDataObj, url = domainInfo.DomainUrl,
                           signedText = PatchUtil::CommonRequestParameter(custom)](
                              int code, const std::string& text, AddressSpace) {
        // Only an empty body is a failure here; the HTTP code is merely logged, and the body's own
        // code is judged in `OnDomainAnswer`.
        if (!text.empty()) return self->OnDomainAnswer(text, *patchDataObj);
        patchDataObj->setPatchErrorType(ErrorType::FetchDomainError);
        Log::Error("LoadDomainInfo url={} code={} str={} data == null", url, code, signedText);
    };
    const auto onFailure = [patchDataObj](const std::string&) {
        patchDataObj->setPatchErrorType(ErrorType::FetchDomainError);
    };
    PatchHttpMgr::Instance()->CreateHttpPostRequest(
        domainInfo.DomainUrl, PatchUtil::CommonRequestParameterWebRequest(custom), onAnswer, onFailure);
}

void PatchUpdateMgr::OnDomainAnswer(const std::string& text, PatchDataObj& patchDataObj) {
    // Each rejection sets the error that `InitDomainInfo` polls for, and returns before any
    // address has been changed.
    const auto reject = [&](const std::string& reason) {
        patchDataObj.setPatchErrorType(ErrorType::FetchDomainError);
        Log::Error("{}", reason);
    };
    Log::Info("【请求域信息】平台返回：{}", text);
    DomainResponse answer;
    try {
        answer = ParseRecord<DomainResponse>(text);
    } catch (const JsonError& error) {
        return reject(error.what());
    }
    if (answer.code != answerOk) return reject(fmt::format("LoadDomainInfo temp.code == {}", answer.code));
    if (!answer.data.addres_list) return reject("LoadDomainInfo temp.data == null");

    // There is no break, so the last entry with this client's tag wins. If none has it, the
    // addresses stay as they were and `domainResponse` is not set, so a later `InitDomainInfo`
    // asks again.
    for (const DomainServerInfo& servers : *answer.data.addres_list) {
        if (servers.tag != ClientConfig::GetTag()) continue;
        versionRequestUrl = VersionUrl(servers.common_server_address);
        accountServerAddress = servers.account_server_address;
        PluginResource::platformInfoText = text;
        domainResponse = answer;
    }
    // Comes after the loop because this state ends the wait in `InitDomainInfo`: whoever goes on
    // from there needs the addresses in place.
    patchDataObj.LoadDomainDene();
    Log::Info("【请求域信息】平台返回：{}", text);
}

// Also the entry for each retry, so the address, the server type and the signed parameters are
// worked out anew every time.
void PatchUpdateMgr::FetchOnlineVersion(Finish finish, int tryTimes, DelayAction delayAction) {
    const TextPairs custom{ClientVersionField(),
                           {"server_type", std::to_string(RequireCurrentServer().serverType)}};
    Log::Info("【热更新】请求平台 url={}", versionRequestUrl);
    Log::Info("【热更新】请求平台 request={}", PatchUtil::CommonRequestParameter(custom));

    // Both callbacks hold their own copy of the request, which keeps `finish` and the count alive
    // until one of them runs.
    const VersionRequest request{this, std::move(finish), tryTimes, std::move(delayAction)};
    const auto onAnswer = [request](int, const std::string& text, AddressSpace from) {
        request.service->OnVersionAnswer(text, from, request);
    };
    const auto onFailure = [request](const std::string& error) {
        Log::Info("【热更新】请求平台报错 还剩{}次{}", request.TriesLeftAfterThis(), error);
        request.Fail(ServerLogCode::FetchOnlineVersionFailedOfCancel, "GetResponseText == " + error);
    };
    PatchHttpMgr::Instance()->CreateHttpPostRequest(
        versionRequestUrl, PatchUtil::CommonRequestParameterWebRequest(custom), onAnswer, onFailure);
}

void PatchUpdateMgr::OnVersionAnswer(const std::string& text, AddressSpace from,
                                     const VersionRequest& request) {
    const int triesLeft = request.TriesLeftAfterThis();
    if (text.empty()) {
        Log::Info("【热更新】平台返回空对象 还剩{}次", triesLeft);
        return request.Fail(ServerLogCode::FetchOnlineVersionFailedOfNull, "GetResponseText == null");
    }

    Log::Info("【热更新】平台返回：{}", text);
    const std::string report = "GetResponseText == " + text;
    try {
        // If parsing throws, the assignment does not happen, so the previous answer and its
        // address space stay together.
        onlineVersionResponse = ParseRecord<OnlineVersionResponse>(text);
        versionAnswerSpace = from;
    } catch (const JsonError& error) {
        Log::Info("【热更新】平台返回解析失败：{}  还剩{}次", error.what(), triesLeft);
        return request.Fail(ServerLogCode::FetchOnlineVersionFailedOfParse, report);
    }
    PatchUtil::SendLogCodeToServer(ServerLogCode::PlatformResponseInfo, report);

    // The answer has been stored by now even if its code is an error, so rely on
    // `ParseVersionResponse` only after `finish(true)`.
    if (const std::int32_t code = onlineVersionResponse->code; code != answerOk) {
        Log::Info("【热更新】平台返回错误码：{}  还剩{}次", code, triesLeft);
        constexpr auto logCode = ServerLogCode::FetchOnlineVersionFailedOfCode200;
        const std::string message = fmt::format("return code == {}", code);
        // The last try is left out because `Fail` reports it itself; otherwise it would be sent
        // twice.
        if (request.tryTimes > 0)
            PatchUtil::SendLogCodeToServer(logCode, message);  // at every try, unlike the others
        return request.Fail(logCode, message);
    }
    appUpdateUrl = onlineVersionResponse->data.fullPackageUrl;
    onlineVersionResponse->data.AmendUrl();
    // Comes last, so that the callback finds the stored answer and the package address complete.
    if (request.finish) request.finish(true);
}

// The argument plays no part: the address comes from the last answer with a good code, and is
// empty before there is one.
void PatchUpdateMgr::DownloadAPK(std::int32_t /*newBigVersion*/) const {
    Log::Info("DownloadAPK url={}", appUpdateUrl);
    SDKAndroid::DownloadInstallApk(appUpdateUrl);
}

}  // namespace Patch
