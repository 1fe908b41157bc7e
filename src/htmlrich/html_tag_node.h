// An element of the converter's trees. Any thread, once it is built.
#pragma once

#include <optional>

#include "htmlrich/html_node.h"

namespace HtmlRich {

class HtmlTagNode final : public HtmlNode {
public:
    using Name = std::optional<std::string>;

    HtmlTagNode(Name startName, Name endName, std::int32_t nodeDepth, PropMap props = {},
                NodeList children = {});

    const PropMap& GetProp() const override { return propKV; }
    const NodeList& GetChilds() const override { return childs; }
    NodePtr ToPropNode() const override;
    NodePtr ToRichNode() const override;
    std::string ToBasicRichText() const override { return Render(Dialect::Basic); }
    std::string ToAdvancedRichText() const override { return Render(Dialect::Advanced); }

    /// The whole start tag in the raw tree, where the root's is empty; later the bare name, and the root has
    /// none.
    const Name tagStartName;
    const Name tagEndName;
    /// Empty in the raw tree, the attributes after `ToPropNode`, the output properties after `ToRichNode`.
    PropMap propKV;
    NodeList childs;

private:
    Platform::Json ToJson() const override;
    void AppendRichText(Dialect dialect, std::string& out) const override;
    std::string Render(Dialect dialect) const;
};

}  // namespace HtmlRich
