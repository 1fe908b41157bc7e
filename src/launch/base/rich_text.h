// Editor HTML as markup for the advanced label. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace Patch::PatchUtil {

/// What the label cannot show is logged and skipped. Throws `HtmlRich::HtmlError` for malformed HTML.
std::string GetRichTextFromHtml(std::string_view strHtml);

}  // namespace Patch::PatchUtil
