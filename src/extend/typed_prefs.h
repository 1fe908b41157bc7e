// Preferences by type, under their bare key. The store holds texts, 32-bit integers and floats.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/text.h"
#include "platform/engine/preferences.h"

namespace GlobalUtils {

/// The empty text or 0 for a missing key. Any other type always gives 0, or throws `std::invalid_argument`
/// when it has no such value.
template <typename T>
T GetObject([[maybe_unused]] const std::string& key) {
    if constexpr (std::is_same_v<T, std::string>) {
        return Platform::GetPreferences().GetString(key);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return Platform::GetPreferences().GetInt(key);
    } else if constexpr (std::is_same_v<T, float>) {
        return Platform::GetPreferences().GetFloat(key);
    } else if constexpr (std::is_convertible_v<std::int32_t, T> || std::is_enum_v<T>) {
        return static_cast<T>(0);
    } else {
        throw std::invalid_argument("a preference cannot be cast to " + Platform::TypeName(typeid(T)));
    }
}

/// Does nothing for an empty key or any other type. An absent text, a null pointer or an empty optional, is
/// stored as the empty text. The value reaches the disk with the next save.
template <typename T>
void SaveObject(const std::string& key, [[maybe_unused]] const T& value) {
    if (key.empty()) return;
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        Platform::GetPreferences().SetString(key, value.value_or(""));
    } else if constexpr (std::is_null_pointer_v<T>) {
        Platform::GetPreferences().SetString(key, "");
    } else if constexpr (std::is_pointer_v<T> && std::is_constructible_v<std::string, const T&>) {
        Platform::GetPreferences().SetString(key, value ? value : "");
    } else if constexpr (std::is_constructible_v<std::string, const T&>) {
        Platform::GetPreferences().SetString(key, std::string(value));
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        Platform::GetPreferences().SetInt(key, value);
    } else if constexpr (std::is_same_v<T, float>) {
        Platform::GetPreferences().SetFloat(key, value);
    }
}

}  // namespace GlobalUtils
