// The Java classes that the launcher calls by name.
#pragma once

namespace Platform::JavaClass {

inline constexpr const char* adapter = "com.talven.orviadapter.OrviAdapter";
inline constexpr const char* loginSdk = "com.orvi.loginsdk.LoginSDK";
inline constexpr const char* bundle = "android.os.Bundle";
inline constexpr const char* mediaScanner = "android.media.MediaScannerConnection";

}  // namespace Platform::JavaClass
