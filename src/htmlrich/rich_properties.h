// From what the editor writes about an element to the properties that the labels can show. Any thread.
#pragma once

#include <string_view>

#include "htmlrich/prop_map.h"

namespace HtmlRich {

/// In the order tag, classes, styles, link. What is not supported is logged as an error and skipped. Throws
/// `HtmlError` for a colour component or a font size that is not a 32-bit integer.
PropMap ToRichProperties(std::string_view tagName, const PropMap& attributes);

}  // namespace HtmlRich
