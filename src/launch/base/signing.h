// The signed parameters that every request to the platform's servers carries. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/text.h"

namespace Patch::PatchUtil {

/// The common fields and the caller's, sorted by key, then "sign". A key that is already there is dropped.
/// Blank values are sent but not signed. Throws when the configuration has no current server entry.
Platform::TextPairs CommonRequestParameterWebRequest(const Platform::TextPairs& customParam = {});
/// The same as one text, "key=value&...&sign=...", unescaped and without the blank values.
std::string CommonRequestParameter(const Platform::TextPairs& customParam);

std::string md5Str(std::string_view str);
/// 3 on Android, 2 on iPhone, 1 elsewhere.
int GetPlatform();
/// "cn" or "en".
std::string GetLanguage();
/// Form escaping. With `bToUpper` the escapes are upper case and a space gives "%2B".
std::string UrlEncode(std::string_view strSrc, bool bToUpper);

}  // namespace Patch::PatchUtil
