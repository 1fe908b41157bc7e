/*
 * Converts any markup to rich text in two ways and checks that both agree.
 */
#include "fuzz/fuzzer.h"
#include "htmlrich/html_rich_mgr.h"
#include "launch/base/rich_text.h"

using namespace Platform;

void Fuzz(ByteView input) {
    std::string markup;
    try {
        markup = Patch::PatchUtil::GetRichTextFromHtml(AsText(input));
    } catch (const HtmlRich::HtmlError&) {
        return;
    }
    const auto tree = HtmlRich::HtmlRichMgr::CreateHtmlRootNode(AsText(input))->ToPropNode()->ToRichNode();
    Check(tree->ToAdvancedRichText() == markup, "paragraph by paragraph gives the same as all at once");
    // The basic form may refuse what the advanced one accepted; another type of exception is a
    // finding.
    try {
        tree->ToBasicRichText();
    } catch (const HtmlRich::HtmlError&) {
    }
}
