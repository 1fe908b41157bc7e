// Preferences under a per-user key prefix; with `global`, under the bare key. Nothing here throws for a
// failure of the store: it is logged as a warning. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Patch::PrefsUtil {

/// The prefix. Only the game code sets it.
inline std::string UserKey;

std::string GenKeyWithUserPrefix(const std::string& key, bool global = false);

std::string GetString(const std::string& key, const std::string& defaultValue = {}, bool global = false);
std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0, bool global = false);
float GetFloat(const std::string& key, float defaultValue = 0, bool global = false);
bool HasKey(const std::string& key, bool global = false);

void SetString(const std::string& key, const std::string& value, bool global = false);
void SetInt(const std::string& key, std::int32_t value, bool global = false);
void SetFloat(const std::string& key, float value, bool global = false);
void DeleteKey(const std::string& key, bool global = false);

/// Of every user. Always true: the store is in memory until it is saved.
bool DeleteAll();
void Save();

}  // namespace Patch::PrefsUtil
