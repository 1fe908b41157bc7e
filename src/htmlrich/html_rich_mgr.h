// Converts the HTML of a web rich-text editor into the markup of a label, in time linear in the input.
// Any thread.
//
//     HtmlRichMgr::CreateHtmlRootNode(html)->ToPropNode()->ToRichNode()->ToAdvancedRichText()
#pragma once

#include <string_view>

#include "htmlrich/html_error.h"
#include "htmlrich/html_node.h"

namespace HtmlRich::HtmlRichMgr {

/// The raw tree, whose elements hold their whole start tag. Throws `HtmlError` for nesting deeper than 512
/// elements, and for a tag that follows an end tag too many.
NodePtr CreateHtmlRootNode(std::string_view str);

bool IsSingleTag(std::string_view tagStartName);

/// Does nothing.
void Html2RichText(std::string_view str);

}  // namespace HtmlRich::HtmlRichMgr
