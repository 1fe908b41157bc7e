// The ids by which the platform knows the player. They must never be logged. Main thread only.
#pragma once

#include <string>

namespace Patch::PatchUtil {

/// The account service's user id, kept in the preferences; empty until it is known.
std::string Getcuid();
void Setcuid(const std::string& cuid);

// The game code's, kept for this run only.
std::string GetAccountId();
void SetAccountId(std::string accountId);
/// The argument plays no part.
std::string GetAFId(const std::string& afId = {});
void SetAFId(std::string afId);

}  // namespace Patch::PatchUtil
