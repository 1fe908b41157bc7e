/*
 * Takes push messaging from the dependency check to a stored token. `InitFirebase` starts the
 * check, and only if it finds no problem does `OnDependenciesChecked` go on to set the listener
 * and ask for permissions. Tokens arrive by two paths, the listener and `GetTokenAsync`, and both
 * end in `Firebase_OnTokenReceived`, which stores them under a mutex. `LogTaskCompletion` reduces
 * a request's outcome to the bool that callbacks get.
 */
#include "services/firebase_sdk_util.h"

#include <mutex>

#include "platform/core/log.h"
#include "platform/device/permissions.h"
#include "platform/engine/services.h"
#include "services/on_main_thread.h"

using namespace Platform;

namespace Patch::FirebaseSDKUtil {
namespace {

constexpr const char* notificationPermission = "android.permission.POST_NOTIFICATIONS";

// Guards `_messagingToken`, which may be written on one thread while another reads it.
std::mutex tokenMutex;
std::string _messagingToken;

PushMessaging& Service() {
    return GetServices().Get<PushMessaging>();
}

/// Without a callback, how the task ended goes unlogged too.
PushMessaging::Completion ReportTo(BoolCallback callback, const char* operation) {
    if (!callback) return [](const PushResult&) {};
    return OnMainThread([callback = std::move(callback), operation](const PushResult& result) {
        // Cancelled and failed requests both reach the callback as false; only the log tells them
        // apart.
        callback(LogTaskCompletion(result, operation));
    });
}

void OnDependenciesChecked(const std::optional<std::string>& problem) {
    // A value here describes the problem. This path then sets no listener and asks for no
    // permission.
    if (problem) {
        Log::Error("Could not resolve all Firebase dependencies: {}", *problem);
        return;
    }
    Log::Info("Firebase Available");
    InitializeFirebaseMessaging();
}

const char* AnswerName(Permissions::Answer answer) {
    if (answer == Permissions::Answer::Granted) return "PermissionGranted";
    return answer == Permissions::Answer::Denied ? "PermissionDenied" : "PermissionDeniedAndDontAskAgain";
}

}  // namespace

void InitFirebase() {
    Log::Info("InitFirebase");
    // The guard covers only the making of the request. `OnDependenciesChecked` runs later on the
    // main thread, outside it.
    Log::Guard("InitFirebase", [] { Service().CheckDependencies(OnMainThread(OnDependenciesChecked)); });
}

void InitializeFirebaseMessaging() {
    // Set before the permission requests, so the listener is already in place while the player
    // decides. The handlers are passed without `OnMainThread`, so they must work on whatever
    // thread the service calls them.
    Service().SetListener(PushMessaging::Listener{Firebase_OnMessageReceived, Firebase_OnTokenReceived});
    DebugLog("Firebase Messaging Initialized");
    Service().RequestPermission(
        OnMainThread([](const PushResult& result) { LogTaskCompletion(result, "RequestPermissionAsync"); }));
    RequestNotificationPermission();
}

void RequestNotificationPermission() {
    auto& permissions = GetServices().Get<Permissions>();
    const bool granted = permissions.IsGranted(notificationPermission);
    Log::Info("RequestNotificationPermission {}", granted ? "True" : "False");
    if (granted) return;

    Log::Info("RequestNotificationPermission 22False");
    // The answer is only logged; a refusal changes nothing else here.
    permissions.Request(notificationPermission, [](Permissions::Answer answer) {
        Log::Info("RequestNotificationPermission {} {}", AnswerName(answer), notificationPermission);
    });
}

void CleanupFirebase() {
    // Only the listener goes. The stored token stays, and `GetMessagingToken` still returns it.
    Service().SetListener(std::nullopt);
}

void SubscribeAsync(const std::string& topic, BoolCallback callback) {
    DebugLog("Subscribed to " + topic);
    Service().Subscribe(topic, ReportTo(std::move(callback), "SubscribeAsync"));
}

void UnsubscribeAsync(const std::string& topic, BoolCallback callback) {
    DebugLog("Unsubscribed from" + topic);
    Service().Unsubscribe(topic, ReportTo(std::move(callback), "UnsubscribeAsync"));
}

void GetTokenAsync(BoolCallback callback) {
    DebugLog("GetTokenAsync from");
    Service().GetToken(OnMainThread([callback = std::move(callback)](const PushResult& result) {
        // A request that completes with an empty token counts as a failure: the callback gets
        // false and the stored token is not overwritten.
        const bool arrived = LogTaskCompletion(result, "GetTokenAsync") && !result.token.empty();
        // Stored before the callback runs, so the callback can already read it with
        // `GetMessagingToken`.
        if (arrived) Firebase_OnTokenReceived(result.token);
        if (callback) callback(arrived);
    }));
}

std::string GetMessagingToken() {
    // The lock is held while the return value is copied, so the caller gets a text that later
    // writes cannot change.
    const std::lock_guard lock(tokenMutex);
    return _messagingToken;
}

void DebugLog(const std::string& s) {
    Log::Info("Firebase:{}", s);
}

void Firebase_OnMessageReceived(const PushMessage& message) {
    DebugLog("Received a new message");
    if (const auto& notification = message.notification) {
        DebugLog("title: " + notification->title);
        DebugLog("body: " + notification->body);
        if (notification->androidChannelId)
            DebugLog("android channel_id: " + *notification->androidChannelId);
    }
    if (!message.from.empty()) DebugLog("from: " + message.from);
    if (!message.link.empty()) DebugLog("link: " + message.link);
    if (!message.data.empty()) DebugLog("data:");
    for (const auto& [key, value] : message.data) DebugLog(fmt::format("  {}: {}", key, value));
}

void Firebase_OnTokenReceived(const std::string& token) {
    {
        // The inner block releases the lock before the logging below, so readers do not wait for
        // the log.
        const std::lock_guard lock(tokenMutex);
        _messagingToken = token;
    }
    DebugLog("Received a registration token");
}

bool LogTaskCompletion(const PushResult& task, const std::string& operation) {
    if (task.status == PushResult::Status::Completed) {
        DebugLog(operation + " completed");
        return true;
    }
    if (task.status == PushResult::Status::Cancelled) {
        DebugLog(operation + " canceled.");
        return false;
    }
    DebugLog(operation + " encounted an error.");
    // Code "5" with text "timeout" is logged as "Error.5: timeout"; without a code, the text
    // stands alone.
    for (const auto& [code, text] : task.errors) {
        DebugLog(code.empty() ? text : fmt::format("Error.{}: {}", code, text));
    }
    return false;
}

}  // namespace Patch::FirebaseSDKUtil
