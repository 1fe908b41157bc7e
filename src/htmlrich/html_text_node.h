// A leaf of the converter's trees. Any thread.
#pragma once

#include "htmlrich/html_node.h"

namespace HtmlRich {

class HtmlTextNode final : public HtmlNode, public std::enable_shared_from_this<HtmlTextNode> {
public:
    HtmlTextNode(std::string content, std::int32_t nodeDepth) : text(std::move(content)) {
        depth = nodeDepth;
    }

    const PropMap& GetProp() const override;
    const NodeList& GetChilds() const override;
    NodePtr ToPropNode() const override { return shared_from_this(); }
    NodePtr ToRichNode() const override { return shared_from_this(); }
    std::string ToBasicRichText() const override { return text; }
    std::string ToAdvancedRichText() const override { return text; }

    /// As it stood in the input: no entity is decoded and no white space is trimmed.
    const std::string text;

private:
    Platform::Json ToJson() const override;
    void AppendRichText(Dialect /*dialect*/, std::string& out) const override { out += text; }
};

}  // namespace HtmlRich
