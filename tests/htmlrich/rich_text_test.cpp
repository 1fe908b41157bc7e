/*
 * Tests the conversion from HTML to the two rich text dialects. GetRichTextFromHtml gives the
 * advanced markup, while ToBasic runs the tree passes itself and ends in the basic one.
 * Unsupported names are logged and skipped, but malformed tags, unreadable numbers and too deep
 * nesting throw. The captured log is therefore part of most expectations.
 */
#include "launch/base/rich_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "htmlrich/html_rich_mgr.h"
#include "htmlrich/html_tag_node.h"
#include "support/log_capture.h"

using namespace HtmlRich;
using namespace Platform;
using Patch::PatchUtil::GetRichTextFromHtml;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::string ToBasic(std::string_view html) {
    return HtmlRichMgr::CreateHtmlRootNode(html)->ToPropNode()->ToRichNode()->ToBasicRichText();
}

std::string Repeat(std::string_view text, int times) {
    std::string result;
    while (times-- > 0) result += text;
    return result;
}

std::string Styled(std::string_view style) {
    return fmt::format(R"(<span style="{}">x</span>)", style);
}

struct RichTextTest : testing::Test {
    Testing::LogCapture log;
};

TEST_F(RichTextTest, OnlyAlignmentAndLinksDifferBetweenTheDialects) {
    const char* html = R"(<p class="ql-align-center"><span style="color: rgb(230, 0, 0);">Red</span>)"
                       R"( and <a href="u">link</a></p>)";
    EXPECT_EQ(GetRichTextFromHtml(html),
              "<align=center>\n<color=#E60000>Red</color> and "
              "<color=blue><u><link=u>link</link></u></color></align>");
    // Checked before ToBasic runs, because that call logs the warning expected below.
    EXPECT_THAT(log.Lines(), IsEmpty());
    EXPECT_EQ(ToBasic(html), "\n<color=#E60000>Red</color> and <a href=\"u\"><color=blue>link</color></a>");
    EXPECT_THAT(log.Lines(Log::Level::Warning),
                ElementsAre("UI不支持富文本对齐标签,可以使用多Text来实现对齐"));
}

TEST_F(RichTextTest, MapsTagsClassesAndStyles) {
    // A font size in pixels grows by 15, so 12px gives 27, and the largest 32-bit value must not
    // wrap. The unit is not checked: 像素 does as well as px. A class size replaces that of the
    // heading. Colour parts get at least two hex digits and no upper limit, so 256 becomes 100.
    const std::pair<std::string, const char*> cases[] = {
        {"<p>a<strong>b</strong></p><p>c<br>d</p>", "\na<b>b</b>\nc\nd"},
        {"<em><s><u><a>x &lt; y</a></u></s></em>", "<i><s>x &lt; y</s></i>"},
        {"<h1>a</h1><h2>b</h2><h3>c</h3>", "<size=26>a</size><size=24>b</size><size=22>c</size>"},
        {"<h4>a</h4><h5>b</h5><h6>c</h6>", "<size=20>a</size><size=18>b</size><size=16>c</size>"},
        {R"(<span class=";ql-size-large;">x</span>)", "<size=20>x</size>"},
        {R"(<span class="ql-size-huge">x</span>)", "<size=22>x</size>"},
        {R"(<h1 class="ql-size-small">x</h1>)", "<size=16>x</size>"},
        {Styled("color: rgb(10, 256, 255)"), "<color=#0A100FF>x</color>"},
        {Styled("font-size: 12px;;"), "<size=27>x</size>"},
        {Styled("font-size: 12像素"), "<size=27>x</size>"},
        {Styled("font-size: 2147483647px"), "<size=2147483662>x</size>"},
        {Styled("text-align: justify"), "x"},
    };
    for (const auto& [html, markup] : cases) {
        EXPECT_EQ(GetRichTextFromHtml(html), markup);
        EXPECT_EQ(ToBasic(html), markup);
    }
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(RichTextTest, PropertiesWrapOutwardsFromTagToClassToStyleToLink) {
    // The size keeps the innermost place of the h1, though its value comes from the style: 5 + 15
    // = 20. Both alignments remain, the style's around the class's.
    EXPECT_EQ(GetRichTextFromHtml(R"(<h1 href="u" style="text-align:left;color:1,2,3;font-size:5px")"
                                  R"( class="ql-align-right">x</h1>)"),
              "<color=blue><u><link=u><color=#010203><align=left><align=right><size=20>x"
              "</size></align></align></color></link></u></color>");
}

TEST_F(RichTextTest, WhatIsNotSupportedIsLoggedAndTheRestStillApplies) {
    // The class attribute is looked up as one name, so two supported classes together are
    // unsupported. Both format errors come before the complaint about "top", which stands first in
    // the text: the style is split up completely before any of it is mapped.
    EXPECT_EQ(
        GetRichTextFromHtml(R"(<div class="ql-align-center ql-size-large" )"
                            R"(style="top: 0; a:b:c; color:#ff0000; color:1,2,3,4; bare; font-size:1px">)"
                            "<P>x</P></div>"),
        "<size=16>x</size>");
    EXPECT_THAT(log.Errors(), ElementsAre("Not support html tag name [div]",
                                          "Not support class name [ql-align-center ql-size-large]",
                                          "Style format error [a:b:c]", "Style format error [bare]",
                                          "Not support style name [top]", "Color format error [#ff0000]",
                                          "Color format error [1,2,3,4]", "Not support html tag name [P]"));
}

TEST_F(RichTextTest, AStyleNumberThatDoesNotParseIsAnError) {
    // The first number is one more than a 32-bit signed integer holds. The others leave no whole
    // number once the unit is taken off.
    for (const char* style : {"color:2147483648,0,0", "font-size:1.5em", "font-size:px", "font-size:9"}) {
        EXPECT_THROW(GetRichTextFromHtml(Styled(style)), HtmlError) << style;
    }
}

TEST_F(RichTextTest, MalformedTagTextAnywhereFailsBeforeAnythingIsMapped) {
    // The div would log an error and the font size would throw its own if mapping had begun. The
    // empty log and the message about the quote show that all tags are parsed first.
    const std::string html = "<div>a</div>" + Styled("font-size:9") + "<p class='x'>b</p>";
    EXPECT_THAT([&] { GetRichTextFromHtml(html); },
                testing::ThrowsMessage<HtmlError>("TagPropValStartStatus语法错误，意料之外的字符'"));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(RichTextTest, RendersPropertiesThatOtherCodeWrote) {
    // The properties are given directly, without parsing a tag. A later one goes outside an
    // earlier one, so the text of "p" lands before the "u" tags. The basic dialect writes a
    // newline for "p" at depth 1 and the given value at depth 2.
    const PropMap properties{{"u", ""}, {"class", "c"}, {"p", "|"}};
    EXPECT_EQ(HtmlTagNode("", "", 1, properties).ToAdvancedRichText(), "|<u></u>");
    EXPECT_EQ(HtmlTagNode("", "", 1, properties).ToBasicRichText(), "\n<u></u>");
    // Checked before the last rendering, which meets the unknown "class" once more.
    EXPECT_THAT(log.Errors(),
                ElementsAre("Not support rich tag name [class]", "Not support ui tag name [class]"));
    EXPECT_EQ(HtmlTagNode("", "", 2, properties).ToBasicRichText(), "|<u></u>");
}

TEST_F(RichTextTest, TheDeepestNestingFitsASmallStackAndOneLevelMoreIsAnError) {
    // The limit is 512 open elements; this is one more.
    EXPECT_THROW(GetRichTextFromHtml(Repeat("<em>", 513)), HtmlError);

    pthread_attr_t smallStack;
    pthread_attr_init(&smallStack);
    // Half a mebibyte for the whole thread limits how much stack each level of recursion may use.
    pthread_attr_setstacksize(&smallStack, 512 * 1024);
    // Without captures the lambda converts to the plain function pointer that pthread_create
    // takes.
    const auto convert = [](void*) -> void* {
        EXPECT_EQ(GetRichTextFromHtml(Repeat("<em>", 512) + "x"),
                  Repeat("<i>", 512) + "x" + Repeat("</i>", 512));
        return nullptr;
    };
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, &smallStack, convert, nullptr), 0);
    // Waits for the expectations inside the thread before the test ends.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&smallStack);
}

}  // namespace
