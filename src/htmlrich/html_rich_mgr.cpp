/*
 * Runs the tokenizer over the input and hands out the tree it built.
 */
#include "htmlrich/html_rich_mgr.h"

#include "htmlrich/html_machine.h"
#include "htmlrich/html_tag_name.h"

namespace HtmlRich::HtmlRichMgr {

NodePtr CreateHtmlRootNode(std::string_view str) {
    HtmlMachine machine;
    machine.Run(str);
    // Shared ownership lets the tree outlive the local machine.
    return machine.htmlTagAnalyer.root;
}

bool IsSingleTag(std::string_view tagStartName) {
    return tagStartName == HtmlTagName::HTML_TAG_BR;
}

void Html2RichText(std::string_view /*str*/) {}

}  // namespace HtmlRich::HtmlRichMgr
