// Builds the raw tree from the tokenizer's texts and tags. One thread to an object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "htmlrich/html_tag_node.h"

namespace HtmlRich {

/// An end tag too many closes the root; whatever is added or closed after that throws `HtmlError`.
class HtmlTagAnalyer {
public:
    /// A deeper element throws `HtmlError`. This bounds the stack that the later passes use.
    static constexpr std::int32_t maxDepth = 512;

    /// An empty text adds nothing.
    void AddTextNode(std::string text);
    /// For the text that ends the input. It goes to the root even when that has been closed.
    void AddLastTextNode(std::string text);
    /// Opens an element, which receives what follows; "<br>" alone stays childless.
    void AddTagNode(std::string str);
    void AddSingleNode(std::string str);
    /// Closes the innermost open element, whatever the name.
    void AppendEnd(std::string_view endTagName);

    const std::shared_ptr<HtmlTagNode> root = std::make_shared<HtmlTagNode>("", "", 0);

private:
    void RequireOpenElement() const;
    HtmlTagNode& Top() const;
    HtmlTagNode& AddElement(std::string str);

    std::vector<HtmlTagNode*> _parentHtmlNodeStack{root.get()};
};

}  // namespace HtmlRich
