#include "launch/base/rich_text.h"

#include "htmlrich/html_rich_mgr.h"

namespace Patch::PatchUtil {

std::string GetRichTextFromHtml(std::string_view strHtml) {
    // The root adds no markup of its own, so the passes can take one paragraph at a time. Their trees then
    // stay small enough for the processor's cache, which speeds up a long text.
    const HtmlRich::NodePtr root = HtmlRich::HtmlRichMgr::CreateHtmlRootNode(strHtml);
    std::string markup;
    for (const HtmlRich::NodePtr& paragraph : root->GetChilds()) {
        markup += paragraph->ToPropNode()->ToRichNode()->ToAdvancedRichText();
    }
    return markup;
}

}  // namespace Patch::PatchUtil
