/*
 * Prints a node from the JSON that its own type builds.
 */
#include "htmlrich/html_node.h"

#include "platform/core/json.h"

namespace HtmlRich {

std::string HtmlNode::ToString() const {
    return Platform::DumpJson(ToJson(), 4);
}

}  // namespace HtmlRich
