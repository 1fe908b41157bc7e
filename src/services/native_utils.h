// The game code's way to the phone's features. Main thread only.
#pragma once

#include <any>
#include <optional>
#include <string>

#include "platform/core/text.h"
#include "services/callbacks.h"

namespace Platform {
class Picture;
}

namespace Patch::NativeUtils {

/// Runs the command of that name; docs/services.md lists them. The result is a `bool` or a `std::string`. It
/// is empty for an unknown name, and after an error, which is logged and never thrown.
///
/// An argument must hold exactly the type that the command takes: `std::string` (or `const char*`),
/// `Platform::TextPairs`, `BoolCallback`, `ReviewCallback` or `float`. All but the last may be left empty.
std::any CallFunction(const std::string& funcName, const std::any& param1 = {}, const std::any& param2 = {},
                      const std::any& param3 = {}, const std::any& param4 = {}, const std::any& param5 = {},
                      const std::any& param6 = {}, const std::any& param7 = {});

/// Starts the crash reporter. Call it once, after `SDKUtil::Init`.
void BuglyConfig();

/// Sends the event that the JSON object's member "funcName" names to the login SDK; one with a
/// "currencyCode" goes as a purchase. An error is logged and never thrown.
void TrackEvent(const std::string& eventJson);
/// Errors reach the caller.
void trackPurchaseEvent(const std::string& orderId, double purchaseAmount, const std::string& currency,
                        const std::optional<Platform::TextPairs>& parameters);

/// Saves a PNG file in the camera folder, in place of any of that name. Without the permission it asks for it
/// and saves nothing. Throws when `name` is more than a file name, or the file cannot be written.
void SavePhotosAlbum(const Platform::Picture& texture, const std::string& name);
void SavePhotosAlbumAndroid(const Platform::Picture& texture, const std::string& name);

// These only log.
void NativeFacebookSharePhoto(const std::string& filePath);
void initDorAdiSDK(const std::string& eventJson);

// The game code may call these; they have no effect.
inline void ToastText(const std::any& /*text*/) {}
inline void AlertDialog(const std::string& /*title*/, const std::string& /*content*/,
                        const std::string& /*btn*/) {}
inline void AlertDialogAndRestartApplication(const std::string& /*title*/, const std::string& /*content*/,
                                             const std::string& /*btn*/) {}
inline void RestartApplication() {}
inline void InitTouTiaoSDK(const std::string& /*appId*/, const std::string& /*channel*/) {}
inline void StartSDK() {}

}  // namespace Patch::NativeUtils
