/*
 * Tests how HTML text becomes a tree and how the tree is converted. Creating the root node cuts
 * the input into texts and raw tags, ToPropNode parses each tag's name and attributes, and
 * ToRichNode follows it. Shape writes a tree as one line, so that a whole structure can be
 * compared at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "htmlrich/html_rich_mgr.h"
#include "htmlrich/html_tag_node.h"
#include "platform/core/json.h"

using namespace HtmlRich;
using namespace Platform;
using HtmlRichMgr::CreateHtmlRootNode;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

/// The children of `node`: 'text' for a text, and name(children) for an element.
std::string Shape(const HtmlNode& node) {
    std::string shape;
    for (const NodePtr& child : node.GetChilds()) {
        EXPECT_EQ(child->Depth(), node.Depth() + 1);
        // What is not an element is taken for a text.
        if (const auto* element = dynamic_cast<const HtmlTagNode*>(child.get())) {
            shape += *element->tagStartName + "(" + Shape(*element) + ")";
        } else {
            shape += "'" + child->ToBasicRichText() + "'";
        }
    }
    return shape;
}

HtmlTagNode ParseTag(const std::string& text) {
    // The converted node dies with this statement, so the result is a copy; a node of another type
    // would throw bad_cast.
    return dynamic_cast<const HtmlTagNode&>(*HtmlTagNode(text, text, 1).ToPropNode());
}

TEST(HtmlTreeTest, CutsTheInputIntoTextsAndWholeTags) {
    // An end tag closes the innermost open element whatever its name, so "</b>" ends the p. "<br>"
    // and "<br/>" stay empty, but "<br >" opens an element. A ">" inside a value quoted right
    // after "=" does not end the tag, and an unfinished tag is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain &amp; 文字", "'plain &amp; 文字'"},
        {"<p>a</p>\n<p>b</p>tail", "<p>('a')'\n'<p>('b')'tail'"},
        {"<p>never closed", "<p>('never closed')"},
        {"<p>a<br>b<br/>c<br >d</p>", "<p>('a'<br>()'b'<br/>()'c'<br >('d'))"},
        {R"(<a href="/x>y">go</a>)", R"(<a href="/x>y">('go'))"},
        {R"(<p><a href=/"x>">go</a>out)", R"(<p>(<a href=/"x>()'">go')'out')"},
        {"<p>a</b>c</p>", "<p>('a')'c'"},
        {"1 < 2 > 0", "'1 '< 2 >(' 0')"},
        {"<>x>y", "<>x>('y')"},
        {"a<p class=\"unfinished>", "'a'"},
        {"</p>x", "'x'"},
        {"\xE4<p>\xFF", "'\xE4'<p>('\xFF')"},
    };
    for (const auto& [html, shape] : cases) EXPECT_EQ(Shape(*CreateHtmlRootNode(html)), shape) << html;
}

TEST(HtmlTreeTest, ATagAfterAnEndTagTooManyIsAnError) {
    // One end tag too many is accepted if no tag follows, as "</p>x" shows above; here even the
    // unfinished "<p" makes it fail.
    for (const char* html : {"</p>x<p", "</p><p>", "</p><br/>", "<p></p></p></p>"}) {
        EXPECT_THROW(CreateHtmlRootNode(html), HtmlError) << html;
    }
}

TEST(HtmlTreeTest, CutsATagIntoItsNameAndAttributes) {
    // Only spaces part the attributes: with a tab, the whole tag text becomes the name. Spaces
    // around "=" give three attributes without values, and text stuck to a closing quote is lost.
    const struct {
        const char* text;
        const char* name;
        TextPairs attributes;
    } cases[] = {
        {"  <p>", "p", {}},
        {"<br/>", "br", {}},
        {"<>x>", "", {}},
        {R"(<a  target="y" href="/a=b >c">)", "a", {{"target", "y"}, {"href", "/a=b >c"}}},
        {R"(<input value="v" disabled CHECKED>)",
         "input",
         {{"value", "v"}, {"disabled", ""}, {"CHECKED", ""}}},
        {R"(<a href = "x">)", "a", {{"href", ""}, {"=", ""}, {"\"x\"", ""}}},
        {R"(<a a="1"lost="2" b/ lost>)", "a", {{"a", "1"}, {"b", ""}}},
        {"<p\tclass=\"x\">", "p\tclass=\"x\"", {}},
    };
    for (const auto& [text, name, attributes] : cases) {
        const HtmlTagNode element = ParseTag(text);
        EXPECT_EQ(element.tagStartName, name) << text;
        EXPECT_EQ(element.GetProp().Entries(), attributes) << text;
    }
}

TEST(HtmlTreeTest, AMalformedTagIsAnErrorThatNamesTheCulprit) {
    // With a hundred attributes, a last one must still be found, and repeats of an early or a late
    // name still noticed.
    std::string crowded = "<p";
    for (int i = 0; i < 100; ++i) crowded += fmt::format(" a{}", i);
    EXPECT_EQ(*ParseTag(crowded + " last=\"v\">").GetProp().Find("last"), "v");

    const std::pair<std::string, const char*> cases[] = {
        {"段", "语法错误,TagPropDefaultStatus遇到异常字符段"},
        {"<a href='x'>", "TagPropValStartStatus语法错误，意料之外的字符'"},
        {"<a href=“x”>", "TagPropValStartStatus语法错误，意料之外的字符“"},
        {R"(<p class="a" class="b">)", R"(the attribute "class" is given twice)"},
        {crowded + " a3>", R"(the attribute "a3" is given twice)"},
        {crowded + " a99>", R"(the attribute "a99" is given twice)"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { ParseTag(c.first); }, ThrowsMessage<HtmlError>(StrEq(c.second)));
    }
    // A node that has been through ToPropNode cannot go through it again.
    EXPECT_THROW(CreateHtmlRootNode("")->ToPropNode()->ToPropNode(), HtmlError);
}

TEST(HtmlTreeTest, ThePassesShareTheTextsAndLeaveTheirSourceAsItWas) {
    const NodePtr raw = CreateHtmlRootNode("a<em>b</em>");
    // This compares pointers: the text node is the same object after both passes.
    EXPECT_EQ(raw->ToPropNode()->ToRichNode()->GetChilds()[0], raw->GetChilds()[0]);
    EXPECT_EQ(Shape(*raw), "'a'<em>('b')");
}

TEST(HtmlTreeTest, PrintsAsIndentedJson) {
    const Json expected = ParseJson(R"({
        "Depth": 0, "tagStartName": null, "tagEndName": null, "propKV": {}, "childs": [
            {"Depth": 1, "tagStartName": "a", "tagEndName": "a", "propKV": {"z": "1", "b": ""},
             "childs": [{"Depth": 2, "text": "go"}]}]})");
    EXPECT_EQ(CreateHtmlRootNode(R"(<a z="1" b>go</a>)")->ToPropNode()->ToString(), expected.dump(4));
}

}  // namespace
