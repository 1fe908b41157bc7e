/*
 * Holds the player's ids in two ways: one goes through the preferences, the others live in
 * variables that start empty on each run.
 */
#include "launch/base/player_ids.h"

#include "launch/base/prefs_util.h"

namespace Patch::PatchUtil {
namespace {

constexpr const char* cuidKey = "ORVI_USER_CUID";

std::string strAccount;
std::string strAFId;

}  // namespace

std::string Getcuid() {
    // Read under the current user prefix, so a change of `UserKey` changes the answer.
    return PrefsUtil::GetString(cuidKey);
}

void Setcuid(const std::string& cuid) {
    PrefsUtil::SetString(cuidKey, cuid);
}

std::string GetAccountId() {
    return strAccount;
}

void SetAccountId(std::string accountId) {
    strAccount = std::move(accountId);
}

std::string GetAFId(const std::string& /*afId*/) {
    return strAFId;
}

void SetAFId(std::string afId) {
    strAFId = std::move(afId);
}

}  // namespace Patch::PatchUtil
