// Push messaging: its start, topics and the registration token, which is never logged. Main thread only,
// except where noted. A callback hears in a later frame whether its request succeeded.
#pragma once

#include <string>

#include "platform/device/push_messaging.h"
#include "services/callbacks.h"

namespace Patch::FirebaseSDKUtil {

/// Checks that the service is available, and then goes on with `InitializeFirebaseMessaging`. Never throws.
void InitFirebase();
/// Starts listening, and asks for leave to show notifications.
void InitializeFirebaseMessaging();
void RequestNotificationPermission();
/// Stops listening.
void CleanupFirebase();

void SubscribeAsync(const std::string& topic, BoolCallback callback);
void UnsubscribeAsync(const std::string& topic, BoolCallback callback);
/// Succeeds only when a token arrives; otherwise the earlier one stays.
void GetTokenAsync(BoolCallback callback);

// These may be called on any thread.

/// Empty until one has arrived.
std::string GetMessagingToken();
void DebugLog(const std::string& s);
/// Only logs the message.
void Firebase_OnMessageReceived(const Platform::PushMessage& message);
void Firebase_OnTokenReceived(const std::string& token);
/// Logs how the request ended, and tells whether it completed.
bool LogTaskCompletion(const Platform::PushResult& task, const std::string& operation);

}  // namespace Patch::FirebaseSDKUtil
