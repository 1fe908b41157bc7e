// The markup that an element's output properties put around its content. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "htmlrich/prop_map.h"

namespace HtmlRich {

/// One for each kind of label. The basic one has no alignment, and writes links as anchors.
enum class Dialect { Basic, Advanced };

/// The first property ends up innermost.
void OpenMarkup(Dialect dialect, const PropMap& properties, std::int32_t depth, std::string& out);
/// Also logs each property that the dialect cannot express.
void CloseMarkup(Dialect dialect, const PropMap& properties, std::string& out);

}  // namespace HtmlRich
