// Reading and writing JSON that may come from outside. Any thread.
#pragma once

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json_fwd.h"

namespace Platform {

/// Its message gives a position or a field, and never quotes the text, which may hold a secret.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Runs `read`, and puts `place`, such as a file, before the message of a `JsonError` that it throws.
template <typename Read>
auto ReadAt(std::string_view place, const Read& read) {
    try {
        return read();
    } catch (const JsonError& error) {
        throw JsonError(fmt::format("{}: {}", place, error.what()));
    }
}

/// Throws `JsonError` for malformed text, and for nesting deep enough to endanger the stack.
Json ParseJson(std::string_view text);

/// Compact unless `indent` is given. Invalid UTF-8 in a text is replaced rather than refused.
std::string DumpJson(const Json& value, int indent = -1);

/// A text as it is; any other value as JSON.
std::string JsonTextForm(const Json& value);

// The `ReadJson` family fills a C++ value and throws `JsonError` for the wrong type or range. A record
// joins it with an overload of its own, in the record's namespace, that calls `ReadField` for each field.
void ReadJson(const Json& value, bool& out);
void ReadJson(const Json& value, std::int32_t& out);
void ReadJson(const Json& value, std::int64_t& out);
void ReadJson(const Json& value, float& out);
void ReadJson(const Json& value, std::string& out);

template <typename T>
void ReadJson(const Json& value, std::vector<T>& out) {
    if (!value.is_array()) throw JsonError("expected a list");
    out.clear();
    for (const Json& element : value) ReadJson(element, out.emplace_back());
}

template <typename T>
void ReadJson(const Json& value, std::optional<T>& out) {
    ReadJson(value, out.emplace());
}

/// The member `name` of `object`; null when it is missing or null. Throws unless `object` is an object.
const Json* FindField(const Json& object, std::string_view name);

/// Hands a member to `read`, unless it is missing or null. A `JsonError` from `read` then names the member.
template <typename Read>
void WithField(const Json& object, std::string_view name, const Read& read) {
    const Json* const value = FindField(object, name);
    if (!value) return;
    try {
        read(*value);
    } catch (const JsonError& error) {
        throw JsonError(fmt::format("\"{}\": {}", name, error.what()));
    }
}

/// Fills `out` from a member. One that is missing or null leaves `out` as it is.
template <typename T>
void ReadField(const Json& object, std::string_view name, T& out) {
    WithField(object, name, [&](const Json& value) { ReadJson(value, out); });
}

/// A new record filled from JSON text.
template <typename Record>
Record ParseRecord(std::string_view text) {
    Record record;
    ReadJson(ParseJson(text), record);
    return record;
}

}  // namespace Platform
