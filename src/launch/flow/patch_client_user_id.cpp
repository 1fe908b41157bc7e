// The user-id request. It runs beside the launch and never holds it up. Neither the id nor the reply that
// carries it may be logged.

#include "launch/base/http_request.h"
#include "launch/base/player_ids.h"
#include "launch/base/prefs_util.h"
#include "launch/base/signing.h"
#include "launch/flow/patch_client.h"
#include "launch/update/patch_update_mgr.h"
#include "launch/update/versions.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/core/json.h"
#include "platform/engine/time.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr double retrySeconds = 3;
constexpr int timeoutMs = 5000;

/// The two continuations of one try.
struct UserIdRequest {
    // Either receiver may be absent; the text goes to whichever exists.
    void Fail(const std::string& text) const {
        if (ui) ui->AddErrorWndCUID(text);
        if (errorCallback) errorCallback(text);
    }

    // Three checks precede success: the HTTP status, the service's own code inside the reply, and
    // a non-empty id. A reply with status 200 can thus still fail. An exception from parsing also
    // ends in Fail, so the retry is scheduled for it too.
    void Receive(const HttpResponse& response) const {
        Log::Info("GetCuid code{},{}", response.statusCode, response.error);
        if (response.statusCode != 200)
            return Fail(fmt::format("[{}] {}", response.statusCode, response.error));
        try {
            const auto answer = ParseRecord<OnGetGuidResponse>(response.GetResponseText().value_or(""));
            if (answer.code != answerOk) return Fail(fmt::format("[{}] {}", answer.code, answer.msg));
            if (answer.data.custom_user_id.empty()) return Fail(fmt::format("[{}] no data", answer.code));
            PatchUtil::Setcuid(answer.data.custom_user_id);
            PrefsUtil::Save();  // or a crash in this run would give the player another id in the next
            if (callback) callback();
        } catch (const std::exception& error) {
            Log::Info("e3={}", error.what());
            Fail(error.what());
        }
    }

    Handle<PatchUIManager> ui;
    std::function<void()> callback;
    std::function<void(const std::string&)> errorCallback;
};

// The address from the domain information wins. The configured server is used when there is no
// such address or no update service.
std::string AccountServer() {
    const auto service = PatchUpdateMgr::Instance();
    const std::string fromDomain = service ? service->GetAccountServerAddress() : "";
    return fromDomain.empty() ? RequireCurrentServer().accountServerAddress : fromDomain;
}

}  // namespace

// Clears the retry time before asking, so Update starts no second request while one is under way.
// Only a failure sets it again: one handled at game time 20 is repeated in the first frame after
// 23.
void PatchClient::TryGetCuid() {
    nextGetCuidTime = -1;
    const Handle<PatchClient> self = this;
    const auto onKnown = [self] {
        PatchUtil::DealShuShuLog("loading", "GetCuidSucess", {}, "");
        self->StartGame();
    };
    const auto onFailed = [self](const std::string& error) {
        self->nextGetCuidTime = GetTime().GameTime() + retrySeconds;
        PatchUtil::DealShuShuLog("loading", "GetCuidFailed", {}, error);
    };
    GetCuid(onKnown, onFailed);
}

// Without a stored id, the callbacks run from Update, which drains _executionQueue, and not inside
// this call.
void PatchClient::GetCuid(std::function<void()> callback,
                          std::function<void(const std::string&)> errorCallback) {
    if (!PatchUtil::Getcuid().empty()) {
        if (callback) callback();
        return;
    }

    const TextPairs custom{{"client_version", PatchUtil::GetBigVersionNumber()},
                           {"client_platform", std::to_string(GetClientPlatform())}};
    const std::string url = AccountServer() + "/api/v1/client/appflayer/get-custom-user-id";
    const std::string body = PatchUtil::CommonRequestParameter(custom);
    Log::Info("###GetCuid POST:{}", url);

    const UserIdRequest pending{m_uiManager, std::move(callback), std::move(errorCallback)};
    try {
        // The response arrives on the HTTP client's thread. Only the queueing happens there;
        // Receive touches the window and the preferences, so it is left to the main thread.
        HttpRequest request(url, "POST", timeoutMs, [pending](const HttpResponse& response) {
            _executionQueue.Enqueue([pending, response] { pending.Receive(response); });
        });
        request.SetAllPostData(body);
        request.Start();
    } catch (const std::exception& error) {
        // The text is copied because the exception is gone by the time the queue runs. Queueing
        // also lets this failure reach the callbacks the same way as a failed reply.
        _executionQueue.Enqueue([pending, message = std::string(error.what())] {
            Log::Info("e4={}", message);
            pending.Fail(message);
        });
    }
}

}  // namespace Patch
