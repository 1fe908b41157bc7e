#include "launch/base/rich_text.h"

#include "htmlrich/html_rich_mgr.h"

namespace Patch::PatchUtil {

std::string GetRichTextFromHtml(std::string_view strHtml) {
    // Each pass goes over the whole text before the next begins, so that malformed tag text anywhere fails
    // before anything is mapped or logged. The root adds no markup of its own, so the passes can take one
    // paragraph at a time, and free it at once: less memory is touched, which speeds up a long text. The
    // last two passes go together, as rendering what the mapping wrote neither logs nor fails.
    HtmlRich::NodeList paragraphs = HtmlRich::HtmlRichMgr::CreateHtmlRootNode(strHtml)->GetChilds();
    for (HtmlRich::NodePtr& paragraph : paragraphs) paragraph = paragraph->ToPropNode();
    std::string markup;
    for (HtmlRich::NodePtr& paragraph : paragraphs) {
        markup += paragraph->ToRichNode()->ToAdvancedRichText();
        paragraph.reset();
    }
    return markup;
}

}  // namespace Patch::PatchUtil
