/*
 * A leaf has neither properties nor children, so both getters return a reference to a static empty
 * object shared by all leaves.
 */
#include "htmlrich/html_text_node.h"

#include "platform/core/json.h"

using namespace Platform;

namespace HtmlRich {

const PropMap& HtmlTextNode::GetProp() const {
    static const PropMap none;
    return none;
}

const NodeList& HtmlTextNode::GetChilds() const {
    static const NodeList none;
    return none;
}

Json HtmlTextNode::ToJson() const {
    return {{"Depth", depth}, {"text", text}};
}

}  // namespace HtmlRich
