// Small values that outlive the run, kept in one file of the data folder. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

/// Changes reach the disk on `Save`, which the engine also calls when focus is lost and at the end.
/// Reading a key that is missing, or that holds another type, gives the fallback.
class Preferences {
public:
    /// A damaged file is renamed to "<name>.damaged" with a warning, and the store starts empty.
    explicit Preferences(std::filesystem::path file);

    bool HasKey(std::string_view key) const { return m_values.contains(key); }
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;

    void SetString(std::string key, std::string value) { Set(std::move(key), std::move(value)); }
    void SetInt(std::string key, std::int32_t value) { Set(std::move(key), value); }
    void SetFloat(std::string key, float value) { Set(std::move(key), value); }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    /// Replaces the file atomically if anything changed. A failure is logged as a warning, and the changes
    /// wait for the next save.
    void Save();

private:
    using Value = std::variant<std::string, std::int32_t, float>;

    void Load();
    void Set(std::string key, Value value);
    template <typename T>
    T Get(std::string_view key, T fallback) const;

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_changed = false;
};

Preferences& GetPreferences();

}  // namespace Platform
