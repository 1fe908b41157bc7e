/*
 * Puts checks around the JSON library: a scan bounds the nesting before the library parses, its
 * failures on bad text come out as `JsonError`, and each reader tests the value's kind, and a
 * number's range, before it assigns `out`. A value that a reader here refuses therefore leaves
 * `out` unchanged.
 */
#include "platform/core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Platform {
namespace {

constexpr int maxDepth = 128;

// The parser copes with any depth, but copying or printing its result recurses.
void CheckDepth(std::string_view text) {
    // Counts brackets outside quoted texts only, so `"[[["` adds nothing. Malformed text may take
    // the count below zero; the parser then refuses it.
    int depth = 0;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            inText = !inText;
        } else if (inText) {
            // Skips the escaped character, so that `\"` does not end the text.
            if (c == '\\') ++i;
        } else if (c == '[' || c == '{') {
            // Level 128 passes, level 129 throws.
            if (++depth > maxDepth) throw JsonError("JSON is nested too deeply");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

template <typename T>
void ReadInteger(const Json& value, T& out) {
    if (!value.is_number_integer()) throw JsonError("expected an integer");
    // The parser holds non-negative integers as unsigned, so 3000000000 is compared as a
    // `std::uint64_t` and refused for `std::int32_t` rather than wrapped.
    const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                                 : std::in_range<T>(value.get<std::int64_t>());
    if (!fits) throw JsonError("integer out of range");
    out = value.get<T>();
}

}  // namespace

Json ParseJson(std::string_view text) {
    CheckDepth(text);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        const std::string_view before = text.substr(0, error.byte);
        throw JsonError(fmt::format("malformed JSON at line {}, byte {}",
                                    1 + std::ranges::count(before, '\n'), error.byte));
    } catch (const Json::out_of_range&) {
        // The parser throws this for a number such as 1e999, which no double holds.
        throw JsonError("number out of range");
    }
}

std::string DumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string JsonTextForm(const Json& value) {
    return value.is_string() ? value.get<std::string>() : DumpJson(value);
}

void ReadJson(const Json& value, bool& out) {
    if (!value.is_boolean()) throw JsonError("expected true or false");
    out = value.get<bool>();
}

void ReadJson(const Json& value, std::int32_t& out) {
    ReadInteger(value, out);
}

void ReadJson(const Json& value, std::int64_t& out) {
    ReadInteger(value, out);
}

void ReadJson(const Json& value, float& out) {
    if (!value.is_number()) throw JsonError("expected a number");
    // Compared as a double, before narrowing: 1e39 fits a double but no float.
    if (std::abs(value.get<double>()) > std::numeric_limits<float>::max()) {
        throw JsonError("number out of range");
    }
    out = value.get<float>();
}

void ReadJson(const Json& value, std::string& out) {
    if (!value.is_string()) throw JsonError("expected a text");
    out = value.get<std::string>();
}

const Json* FindField(const Json& object, std::string_view name) {
    if (!object.is_object()) throw JsonError("expected an object");
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace Platform
