/*
 * Shows HTML links in labels of both dialects and checks which address a click opens. The fixture
 * converts the HTML, renders it with the dialect's own method and sets it on a magnified label;
 * clicks then go through screen positions as a pointer's would. The last test looks at the link
 * records of LinkText directly.
 */
#include "htmlrich/html_rich_mgr.h"
#include "htmlrich/link_text.h"
#include "platform/ui/pointer.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"
#include "support/test_engine.h"

using namespace Platform;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Joins a label's components with the render method whose markup they read; mixing the two would
// show tags as text or lose the links.
struct Dialect {
    const char* name;
    const char* components;
    std::string (HtmlRich::HtmlNode::*render)() const;
};

constexpr Dialect basic{"Basic", R"({"type": "LinkText", "fontSize": 40, "alignment": "topLeft"})",
                        &HtmlRich::HtmlNode::ToBasicRichText};
constexpr Dialect advanced{
    "Advanced",
    R"({"type": "AdvancedLabel", "fontSize": 40, "alignment": "topLeft"}, {"type": "LinkOpener"})",
    &HtmlRich::HtmlNode::ToAdvancedRichText};

struct LinkFixture : Testing::TestEngine {
    /// A label ten Chinese characters wide, away from the screen's corner and magnified.
    Label& Show(const Dialect& dialect, std::string_view html) {
        // The advanced dialect's link opener looks for this name, as the LinkOpener test shows.
        Instantiate(R"({"name": "UICamera", "components": [{"type": "Camera"}]})");
        const SceneObject& canvas = Instantiate(fmt::format(
            R"({{"name": "Canvas", "components": [{{"type": "Canvas"}}, {{"type": "PointerRaycaster"}}],
                 "children": [{{"name": "Text", "scale": [1.5, 1.5, 1],
                                "components": [{{"type": "RectTransform", "size": [410, 500]}}, {}]}}]}})",
            dialect.components));
        Label& label = *canvas.Find("Text")->GetComponent<Label>();
        const auto tree = HtmlRich::HtmlRichMgr::CreateHtmlRootNode(html)->ToPropNode()->ToRichNode();
        label.SetText((*tree.*dialect.render)());
        return label;
    }

    /// What a click opens; empty for nothing.
    std::string Click(Vector2 position) {
        // Cleared first, so that a link opened by an earlier click is not reported again.
        openedUrls.clear();
        ClickAt(position);
        EXPECT_LE(openedUrls.size(), 1U);
        return openedUrls.empty() ? "" : openedUrls[0];
    }

    std::string ClickOn(Label& label, std::string_view shownText) {
        const TextLayout& layout = label.Layout();
        // Cells go by byte offset, and the first match is taken, so a text to click on should
        // occur once in the label.
        const Rect cell = layout.Cells().at(layout.Content().text.find(shownText));
        // The cell is in the label's own coordinates; the placement adds its position and scale.
        return Click(Placement::Of(label.Owner()).ToScreen(cell.Center()));
    }
};

struct LinkTest : testing::TestWithParam<Dialect>, LinkFixture {};

// Ten characters fit a line, so the first holds 请阅读这份 and 甲一二三四, the second 乙 to 九, and the third
// starts with 丙一丁. The link thus has three separate areas.
TEST_P(LinkTest, AClickOpensTheLinkUnderItOnEveryLineThatItWrapsOver) {
    // The second and third lines start at the same edge, and plain text follows on the third.
    Label& label = Show(GetParam(), R"(<strong>请阅读</strong>这份<a href="https://example.com/a?b=1">)"
                                    R"(甲一二三四乙一二三四五六七八九丙一丁</a>以及<a href="faq">FAQ</a>!)");
    EXPECT_EQ(DescribeScreen(), "请阅读这份甲一二三四乙一二三四五六七八九丙一丁以及FAQ!");
    for (const char* inLink : {"甲", "乙", "九", "丙", "丁"}) {
        EXPECT_EQ(ClickOn(label, inLink), "https://example.com/a?b=1") << inLink;
    }
    for (const char* inLink : {"F", "Q"}) EXPECT_EQ(ClickOn(label, inLink), "faq") << inLink;
    // 份 and 以 touch the link on either side, which catches an area that is one character too wide.
    for (const char* outside : {"请", "份", "以", "及", "!"})
        EXPECT_EQ(ClickOn(label, outside), "") << outside;
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_P(LinkTest, WhatIsDrawnBlueIsWhatOpensUntilTheTextChanges) {
    Label& label = Show(GetParam(), R"(<p>Read the <a href="notes">patch notes of this week</a> first.</p>)");
    const Picture screen = RenderScreen();
    std::vector<Vector2> blue;
    for (int y = 0; y < screen.Height(); y += 7) {
        for (int x = 0; x < screen.Width(); x += 7) {
            const Color32 pixel = screen.Pixel(x, y);
            // Samples every seventh pixel and keeps the middle of those in the link's blue.
            if (pixel.b > 200 && pixel.r < 50) blue.push_back({x + 0.5F, y + 0.5F});
        }
    }
    ASSERT_GT(blue.size(), 20U);
    // Rows are scanned from the top, so the first and last points are the highest and lowest. The
    // font is 40 units at scale 1.5, so more than 60 pixels apart means more than one line.
    EXPECT_GT(blue.back().y - blue.front().y, 60) << "it should wrap";
    for (const Vector2 point : blue) ASSERT_EQ(Click(point), "notes") << point.x << ", " << point.y;

    // The newline stands for the one that the paragraph rendered, which keeps the words in place
    // while the link is gone.
    label.SetText("\nRead the patch notes of this week first.");
    EXPECT_EQ(Click(blue.front()), "");
}

INSTANTIATE_TEST_SUITE_P(, LinkTest, testing::Values(basic, advanced),
                         [](const auto& test) { return test.param.name; });

TEST(LinkOpenerTest, WithoutTheUiCameraItLogsAnErrorAndOpensNothing) {
    LinkFixture fixture;
    Label& label = fixture.Show(advanced, R"(<a href="x">go</a>)");
    // Renamed after the label is shown, so the opener has to cope with a camera that disappears
    // later.
    GetScene().Find("UICamera")->name = "Other";
    EXPECT_EQ(fixture.ClickOn(label, "go"), "");
    EXPECT_THAT(fixture.log.Errors(), ElementsAre(HasSubstr("UICamera")));
}

TEST(LinkTextTest, TakesOutWellFormedAnchorsAndCountsFourVerticesToACharacter) {
    // The using declaration makes the inherited member accessible to the test.
    struct Probe : LinkText {
        using LinkText::m_HrefInfos;
    };
    Testing::TestEngine engine;
    auto& label = engine.Add<Probe>();
    const std::string text =
        "中文<a href=x>c\nd</a><a href=x y>e</a><a href=\"\"z\"\">f</a><a href=x\u00A0y>g</a><a href=open>";
    label.SetText(text);

    // An address with a plain or no-break space, or an anchor without an end, leaves the tag in
    // the text.
    EXPECT_EQ(label.Layout().Content().text, "中文c\nd<a href=x y>e</a>f<a href=x\u00A0y>g</a><a href=open>");
    EXPECT_EQ(label.Text(), text);
    // 中文 takes vertices 0 to 7, so the three characters "c\nd" take 8 to 19, with a box for each
    // line. The anchor left in the text counts too: 22 characters precede "f", hence 88 to 91.
    EXPECT_THAT(label.m_HrefInfos, ElementsAre(FieldsAre(8, 19, "x", testing::SizeIs(2)),
                                               FieldsAre(88, 91, "\"z\"", testing::SizeIs(1))));
}

}  // namespace
