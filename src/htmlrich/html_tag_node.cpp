/*
 * Each conversion builds a new element tree and leaves its source as it was; text leaves are
 * shared between the trees. `ToPropNode` cuts a raw start tag into a name and attributes,
 * `ToRichNode` turns those into output properties, and `Render` writes their markup around the
 * content. The order matters, since each step reads what the one before left in `tagStartName` and
 * `propKV`.
 */
#include "htmlrich/html_tag_node.h"

#include "htmlrich/html_error.h"
#include "htmlrich/rich_properties.h"
#include "htmlrich/tag_prop_machine.h"
#include "platform/core/json.h"

using namespace Platform;

namespace HtmlRich {
namespace {

// The passes recurse, so their bulky locals live in these two functions, which return before the descent.

[[gnu::noinline]] std::shared_ptr<HtmlTagNode> WithAttributes(const HtmlTagNode& raw) {
    // The raw root gets past this, because its text is present but empty: the machine sees no
    // character and leaves `tagName` absent. A root that has been through this pass already has no
    // text and is refused.
    if (!raw.tagStartName) throw HtmlError("an element without a tag text cannot be parsed");
    TagPropMachine machine;
    machine.Run(*raw.tagStartName);
    // The parsed name serves as both the start and the end name; the raw end tag is not read.
    return std::make_shared<HtmlTagNode>(machine.tagName, machine.tagName, raw.Depth(),
                                         std::move(machine.propKV));
}

[[gnu::noinline]] std::shared_ptr<HtmlTagNode> WithOutputProperties(const HtmlTagNode& parsed) {
    // The root's absent name is passed on as "", which the tag rules accept without adding a
    // property.
    return std::make_shared<HtmlTagNode>(parsed.tagStartName, parsed.tagEndName, parsed.Depth(),
                                         ToRichProperties(parsed.tagStartName.value_or(""), parsed.propKV));
}

NodePtr WithChildren(std::shared_ptr<HtmlTagNode> element, const NodeList& sources,
                     NodePtr (HtmlNode::*pass)() const) {
    element->childs.reserve(sources.size());
    // The call through the member pointer is still virtual, so elements recurse here while a text
    // child returns itself.
    for (const NodePtr& source : sources) element->childs.push_back((*source.*pass)());
    return element;
}

// An absent name becomes a JSON null, which keeps it apart from an empty one.
Json NameToJson(const HtmlTagNode::Name& name) {
    return name ? Json(*name) : Json();
}

}  // namespace

HtmlTagNode::HtmlTagNode(Name startName, Name endName, std::int32_t nodeDepth, PropMap props,
                         NodeList children)
    : tagStartName(std::move(startName)),
      tagEndName(std::move(endName)),
      propKV(std::move(props)),
      childs(std::move(children)) {
    depth = nodeDepth;
}

NodePtr HtmlTagNode::ToPropNode() const {
    return WithChildren(WithAttributes(*this), childs, &HtmlNode::ToPropNode);
}

NodePtr HtmlTagNode::ToRichNode() const {
    return WithChildren(WithOutputProperties(*this), childs, &HtmlNode::ToRichNode);
}

Json HtmlTagNode::ToJson() const {
    Json json{{"Depth", depth},
              {"tagStartName", NameToJson(tagStartName)},
              {"tagEndName", NameToJson(tagEndName)},
              {"propKV", Json::object_t(propKV.Entries().begin(), propKV.Entries().end())},
              {"childs", Json::array()}};
    for (const NodePtr& child : childs) json["childs"].push_back(child->ToJson());
    return json;
}

void HtmlTagNode::AppendRichText(Dialect dialect, std::string& out) const {
    OpenMarkup(dialect, propKV, depth, out);
    for (const NodePtr& child : childs) child->AppendRichText(dialect, out);
    CloseMarkup(dialect, propKV, out);
}

std::string HtmlTagNode::Render(Dialect dialect) const {
    std::string out;
    // One string goes down the whole tree, so no level copies the text of the levels below it.
    AppendRichText(dialect, out);
    return out;
}

}  // namespace HtmlRich
