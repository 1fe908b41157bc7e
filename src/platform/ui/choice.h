// Template fields that hold one of a few words.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/template_fields.h"

namespace Platform {

/// A missing field leaves `out` as it is; an unknown word throws an error that lists the known ones.
template <typename T>
void ReadChoice(TemplateFields& fields, std::string_view name, T& out,
                std::initializer_list<std::pair<std::string_view, T>> choices) {
    std::optional<std::string> given;
    fields.Read(name, given);
    if (!given) return;
    std::string known;
    for (const auto& [word, value] : choices) {
        if (word == *given) {
            out = value;
            return;
        }
        known += fmt::format(" \"{}\"", word);
    }
    throw JsonError(fmt::format("\"{}\": expected one of{}", name, known));
}

}  // namespace Platform
