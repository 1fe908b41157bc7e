/*
 * Keeps the values in a map of variants, filled from a JSON object by the constructor and written
 * back whole by `Save`. The typed getters and setters meet in `Get` and `Set`, where the variant's
 * alternative is the type of the key. `m_changed` ties the two ends together: setters and
 * deletions raise it, and only a finished write lowers it.
 */
#include "platform/engine/preferences.h"

#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace Platform {

Preferences::Preferences(std::filesystem::path file) : m_file(std::move(file)) {
    std::error_code ignored;
    if (!std::filesystem::exists(m_file, ignored)) return;
    try {
        Load();
    } catch (const std::exception& error) {
        // `Load` may have stored some members before it threw, so they are dropped too.
        m_values.clear();
        const std::string aside = m_file.string() + ".damaged";
        std::filesystem::rename(m_file, aside, ignored);
        Log::Warning("The preferences are damaged ({}) and were set aside as {}", error.what(), aside);
    }
}

void Preferences::Load() {
    const Json document = ParseJson(ReadFileText(m_file));
    if (!document.is_object()) throw JsonError("expected an object");
    for (const auto& member : document.items()) {
        const Json& stored = member.value();
        if (stored.is_null()) continue;  // how JSON writes a float that is not finite
        // A new entry starts as an empty string, the variant's first alternative, so a number must
        // switch the type before `ReadJson` fills it: 3 becomes a `std::int32_t`, 3.5 a `float`.
        Value& value = m_values[member.key()];
        if (stored.is_number_integer()) value = std::int32_t{};
        if (stored.is_number_float()) value = float{};
        std::visit([&](auto& typed) { ReadJson(stored, typed); }, value);
    }
}

template <typename T>
T Preferences::Get(std::string_view key, T fallback) const {
    const auto found = m_values.find(key);
    const T* const value = found == m_values.end() ? nullptr : std::get_if<T>(&found->second);
    return value ? *value : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string fallback) const {
    return Get(key, std::move(fallback));
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) const {
    return Get(key, fallback);
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    return Get(key, fallback);
}

void Preferences::Set(std::string key, Value value) {
    const auto [place, added] = m_values.try_emplace(std::move(key));
    // A new key counts as a change even when its value equals the empty string that `try_emplace`
    // puts there, as in `SetString("a", "")`.
    m_changed |= added || place->second != value;
    place->second = std::move(value);
}

void Preferences::DeleteKey(const std::string& key) {
    m_changed |= m_values.erase(key) > 0;
}

void Preferences::DeleteAll() {
    m_changed |= !m_values.empty();
    m_values.clear();
}

void Preferences::Save() {
    if (!m_changed) return;
    Json document = Json::object();
    for (const auto& entry : m_values) {
        std::visit([&](const auto& typed) { document[entry.first] = typed; }, entry.second);
    }
    try {
        WriteFileAtomically(m_file, AsBytes(DumpJson(document, 2)), File::Access::OwnerOnly);
        m_changed = false;
    } catch (const std::system_error& error) {
        Log::Warning("The preferences could not be saved: {}", error.what());
    }
}

}  // namespace Platform
