// A node of the converter's trees. A finished tree never changes, so any thread may read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "htmlrich/prop_map.h"
#include "htmlrich/rich_markup.h"
#include "platform/core/json_fwd.h"

namespace HtmlRich {

class HtmlNode;
using NodePtr = std::shared_ptr<const HtmlNode>;
using NodeList = std::vector<NodePtr>;

/// Each pass builds new elements and shares the text nodes, so nodes are made with `std::make_shared`.
class HtmlNode {
public:
    virtual ~HtmlNode() = default;

    /// 0 for the root.
    std::int32_t Depth() const { return depth; }

    /// The tree as indented JSON, for debugging.
    virtual std::string ToString() const;
    virtual const PropMap& GetProp() const = 0;
    virtual const NodeList& GetChilds() const = 0;

    /// From the raw tree to one whose elements have a bare name and attributes. Throws `HtmlError`.
    virtual NodePtr ToPropNode() const = 0;
    /// From attributes to output properties. What is not supported is logged and skipped; a style number
    /// that does not parse throws `HtmlError`.
    virtual NodePtr ToRichNode() const = 0;
    /// From output properties to the markup of a label. Nothing is escaped.
    virtual std::string ToBasicRichText() const = 0;
    virtual std::string ToAdvancedRichText() const = 0;

protected:
    HtmlNode() = default;

    std::int32_t depth = 0;

private:
    friend class HtmlTagNode;

    virtual Platform::Json ToJson() const = 0;
    /// The whole tree writes into one text, so that deep nesting costs no copies.
    virtual void AppendRichText(Dialect dialect, std::string& out) const = 0;
};

}  // namespace HtmlRich
