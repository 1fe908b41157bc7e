/*
 * Keeps a stack of the open elements, with the root at the bottom, and hangs each new node under
 * the top one. The stack's pointers own nothing; each element is kept alive by its parent's child
 * list.
 */
#include "htmlrich/html_tag_analyer.h"

#include <fmt/core.h>

#include "htmlrich/html_error.h"
#include "htmlrich/html_text_node.h"

namespace HtmlRich {

void HtmlTagAnalyer::AddTextNode(std::string text) {
    // Tested before `Top`, so an empty text is harmless even when the root is closed.
    if (text.empty()) return;
    HtmlTagNode& parent = Top();
    parent.childs.push_back(std::make_shared<HtmlTextNode>(std::move(text), parent.Depth() + 1));
}

void HtmlTagAnalyer::AddLastTextNode(std::string text) {
    // After "a</p>b" the stack is empty, and "b" still needs a parent.
    if (_parentHtmlNodeStack.empty()) _parentHtmlNodeStack.push_back(root.get());
    AddTextNode(std::move(text));
}

void HtmlTagAnalyer::AddTagNode(std::string str) {
    if (str == "<br>") return AddSingleNode(std::move(str));
    _parentHtmlNodeStack.push_back(&AddElement(std::move(str)));
}

void HtmlTagAnalyer::AddSingleNode(std::string str) {
    AddElement(std::move(str));
}

void HtmlTagAnalyer::AppendEnd(std::string_view /*endTagName*/) {
    RequireOpenElement();
    _parentHtmlNodeStack.pop_back();
}

void HtmlTagAnalyer::RequireOpenElement() const {
    if (_parentHtmlNodeStack.empty()) throw HtmlError("the HTML has an end tag that closes no element");
}

HtmlTagNode& HtmlTagAnalyer::Top() const {
    RequireOpenElement();
    return *_parentHtmlNodeStack.back();
}

HtmlTagNode& HtmlTagAnalyer::AddElement(std::string str) {
    HtmlTagNode& parent = Top();
    // A parent at depth 511 may still get an element, at 512; one at 512 may not.
    if (parent.Depth() >= maxDepth) {
        throw HtmlError(fmt::format("the HTML nests more than {} elements", maxDepth));
    }
    // Copied before `str` is moved from below.
    std::string endName = str;
    const auto element =
        std::make_shared<HtmlTagNode>(std::move(str), std::move(endName), parent.Depth() + 1);
    parent.childs.push_back(element);
    return *element;
}

}  // namespace HtmlRich
