#include "launch/base/rich_text.h"

#include "htmlrich/html_rich_mgr.h"

namespace Patch::PatchUtil {

std::string GetRichTextFromHtml(std::string_view strHtml) {
    // Step by step, so that each tree is freed as soon as the next one stands.
    HtmlRich::NodePtr tree = HtmlRich::HtmlRichMgr::CreateHtmlRootNode(strHtml);
    tree = tree->ToPropNode();
    tree = tree->ToRichNode();
    return tree->ToAdvancedRichText();
}

}  // namespace Patch::PatchUtil
