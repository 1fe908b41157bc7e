/*
 * Thin wrappers that send each read and write to the engine's preferences. Every call on a single
 * key builds its name through `GenKeyWithUserPrefix`, so a value is found again only with the same
 * `global` flag and the same `UserKey` as when it was written.
 */
#include "launch/base/prefs_util.h"

#include "platform/core/log.h"
#include "platform/engine/preferences.h"

using namespace Platform;

namespace Patch::PrefsUtil {

std::string GenKeyWithUserPrefix(const std::string& key, bool global) {
    // With `UserKey` "u1_", the key "volume" becomes "u1_volume", or stays "volume" when global.
    // While `UserKey` is empty the two coincide.
    return global ? key : UserKey + key;
}

std::string GetString(const std::string& key, const std::string& defaultValue, bool global) {
    return GetPreferences().GetString(GenKeyWithUserPrefix(key, global), defaultValue);
}

std::int32_t GetInt(const std::string& key, std::int32_t defaultValue, bool global) {
    return GetPreferences().GetInt(GenKeyWithUserPrefix(key, global), defaultValue);
}

float GetFloat(const std::string& key, float defaultValue, bool global) {
    return GetPreferences().GetFloat(GenKeyWithUserPrefix(key, global), defaultValue);
}

bool HasKey(const std::string& key, bool global) {
    return GetPreferences().HasKey(GenKeyWithUserPrefix(key, global));
}

void SetString(const std::string& key, const std::string& value, bool global) {
    GetPreferences().SetString(GenKeyWithUserPrefix(key, global), value);
}

void SetInt(const std::string& key, std::int32_t value, bool global) {
    GetPreferences().SetInt(GenKeyWithUserPrefix(key, global), value);
}

void SetFloat(const std::string& key, float value, bool global) {
    GetPreferences().SetFloat(GenKeyWithUserPrefix(key, global), value);
}

void DeleteKey(const std::string& key, bool global) {
    GetPreferences().DeleteKey(GenKeyWithUserPrefix(key, global));
}

bool DeleteAll() {
    // Takes no account of the prefix, so global keys go as well.
    GetPreferences().DeleteAll();
    Log::Info("All preferences were deleted");
    return true;
}

void Save() {
    GetPreferences().Save();
}

}  // namespace Patch::PrefsUtil
