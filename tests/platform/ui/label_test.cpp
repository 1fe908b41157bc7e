/*
 * Draws labels and reads the result back from the pixels, so that layout, markup and colours are
 * checked as they appear on the screen. Two tests hand markup straight to ParseRichText and draw
 * nothing; the others put a label into the scene, render it, and measure it by colour with Extent,
 * by its columns of ink, or by comparing pictures. The colours in the texts are a tool here: red,
 * blue and white tell the parts of one picture apart. A changed label has to be rendered again
 * before it is measured, as a picture holds what was drawn when it was taken.
 */
#include "pixels.h"
#include "platform/ui/advanced_label.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/renderer.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using namespace std::string_literals;

namespace {

using LabelTest = UiTest;

/// The widths of the runs of columns without ink between the first inked column and the last.
std::vector<int> GapsBetweenGlyphs(const Picture& shot) {
    std::vector<int> gaps;
    // From the first ink on, this counts the blank columns since the last inked one; until then it
    // stays at -1, so the left margin is left out. The right margin is not pushed either, as no
    // ink follows it: blank, ink, blank, blank, ink, blank gives {2}.
    int blank = -1;  // before the first ink
    for (int x = 0; x < shot.Width(); ++x) {
        bool inked = false;
        for (int y = 0; y < shot.Height() && !inked; ++y) inked = shot.Pixel(x, y).r >= 128;
        if (!inked) {
            if (blank >= 0) ++blank;
        } else {
            if (blank > 0) gaps.push_back(blank);
            blank = 0;
        }
    }
    return gaps;
}

TEST(RichTextTest, OnlyWellFormedPairsOfTheDialectAreMarkup) {
    struct Case {
        std::string markup;
        std::optional<std::string> basic, advanced;  // absent: shown as written
    };
    // Pairs may cross, as in the first case, and their tags still go. The dialects differ on
    // links: Basic takes <a href> as markup and shows <link> and <align> as written, Advanced the
    // other way round. In the last case the suffix s keeps the zero byte in the string; the three
    // bytes that are not UTF-8 become one U+FFFD each, and the zero byte a blank.
    const Case cases[] = {
        {"<b><i>a</b></i><u><s>b</s></u>", "ab", "ab"},
        {"<size=29><color=#E60000>a</color></size>", "a", "a"},
        {R"(<a href="u"><color=blue>a</color></a>)", "a", R"(<a href="u">a</a>)"},
        {"<align=right><link=http://h/?a=b>a</link></align>", {}, "a"},
        {"<a href=x target=y>a</a>"},
        {"<a href=a\u00A0b>a</a><a href=\u3000>b</a><a href=\u2028>c</a>"},
        {"</b>a<b>"},
        {"<b><b>a</b>", "<b>a", "<b>a"},
        {"1 < 2 <<b>a</b>> <", "1 < 2 <a> <", "1 < 2 <a> <"},
        {"<blink>a</blink><></><b=1></b>"},
        {"<color=#1000000>a</color><size=big>b</size><align=up>c</align>"},
        {"a\xff\xe4\xb8\0b"s, "a\uFFFD\uFFFD\uFFFD b", "a\uFFFD\uFFFD\uFFFD b"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ParseRichText(each.markup, MarkupDialect::Basic).text, each.basic.value_or(each.markup));
        EXPECT_EQ(ParseRichText(each.markup, MarkupDialect::Advanced).text,
                  each.advanced.value_or(each.markup));
    }
}

TEST(RichTextTest, AClosingTagRestoresTheOuterStyle) {
    // The first </size> ends 30 and brings back 20, while bold stays on; the second leaves bold
    // alone. So <size=20> may close before the <b> that was opened inside it.
    const auto runs = ParseRichText("<size=20>a<b><size=30>b</size>c</size>d</b>", MarkupDialect::Basic).runs;
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0].style, TextStyle{.size = 20});
    EXPECT_EQ(runs[1].style, (TextStyle{.bold = true, .size = 30}));
    EXPECT_EQ(runs[2].style, (TextStyle{.bold = true, .size = 20}));
    EXPECT_EQ(runs[3].style, TextStyle{.bold = true});
}

TEST_F(LabelTest, EnglishAndChineseWrapInsideTheRectangleWithEveryGlyph) {
    auto& label = *Show(R"({"name": "label", "components": [{"type": "RectTransform", "size": [150, 200]},
                            {"type": "BasicLabel", "fontSize": 24}]})")
                       .GetComponent<BasicLabel>();
    for (const char* text : {"The internet has disconnected, please retry.", "互联网已断开连接，请重试。",
                             "Averyveryverylongwordwithoutblanks"}) {
        label.SetText(text);
        const Rect painted = Extent(RenderScreen(), white);
        EXPECT_TRUE((Rect{125, 0, 150, 200}.Covers(painted))) << text;
        // One line at size 24 is lower than 40, so a greater height shows that the text was
        // wrapped. The long word has no blank to break at and must be broken between letters.
        EXPECT_GT(painted.height, 40) << text;
        EXPECT_NEAR(painted.Center().y, 100, 8) << text;
        EXPECT_FALSE(label.Layout().HasMissingGlyphs()) << text;
    }
}

TEST_F(LabelTest, EveryCharacterHasFourVerticesMarkupIncluded) {
    auto& label = ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": "a\n<color=blue>中</color>\nc")");
    const std::vector<Vector2> vertices = label.Vertices();
    // Tags and line breaks count too: a, a break, 12 for <color=blue>, the Chinese character, 8
    // for </color>, a break and c make 25. The Chinese character is therefore at index 14, and the
    // tags fill 2 to 13 and 15 to 22.
    ASSERT_EQ(vertices.size(), 25U * 4);
    const auto cell = [&](std::size_t index) {
        const Vector2 first = vertices[index * 4], third = vertices[index * 4 + 2];
        return Rect::FromEdges(first.x, first.y, third.x, third.y);
    };
    const Rect glyph = cell(14);
    EXPECT_TRUE(glyph.Grown(1).Covers(Extent(RenderScreen(), blue)));
    EXPECT_NEAR(glyph.width, 36, 4);
    // The characters of a tag have boxes without width but as high as the glyph: those of the
    // opening tag stand at its left edge, those of the closing one at its right.
    EXPECT_EQ(cell(2), (Rect{glyph.x, glyph.y, 0, glyph.height}));
    EXPECT_EQ(cell(22), (Rect{glyph.Right(), glyph.y, 0, glyph.height}));
    EXPECT_LT(cell(0).y, glyph.y);
    EXPECT_GT(cell(24).y, glyph.y);
}

TEST_F(LabelTest, BoldLettersKeepTheGapsOfRegularOnes) {
    // The font has no bold face, so bold is drawn by widening each glyph; V and I then touched.
    auto& label = ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": "VI", "fontSize": 150)");
    const std::vector<int> regular = GapsBetweenGlyphs(RenderScreen());
    ASSERT_EQ(regular.size(), 1U);
    // The gap has to be wide enough that one column less, which is allowed below, is still a gap.
    ASSERT_GT(regular[0], 1);
    for (const char* text : {"VI", "<b>VI</b>", "<b>V</b>I"}) {
        // Plain VI is made bold by the field, the other two by their tags, so both ways are
        // covered, and a bold letter beside a regular one as well.
        label.bold = text == "VI"s;
        label.SetText(text);
        EXPECT_THAT(
            GapsBetweenGlyphs(RenderScreen()),
            testing::ElementsAre(testing::AllOf(testing::Ge(regular[0] - 1), testing::Le(regular[0] + 1))))
            << text;
    }
}

TEST_F(LabelTest, OddTextsAndSizesAreHarmless) {
    auto& label = ShowOne<BasicLabel>(R"("type": "BasicLabel")");
    // The numbers count code points, tags included, and not bytes: <size=-5>x</size> is 9 + 1 + 7
    // = 17, and the emoji, four bytes in UTF-8, is one.
    const std::pair<std::string, std::size_t> cases[] = {
        {"<b></b>", 7},
        {"", 0},
        {"\n\n", 2},
        {"\xff\0\r\n"s, 4},
        {"<size=32000>W</size>", 20},
        {"<size=-5>x</size>", 17},
        {"a\u2028b\u2029\u05d0\u05d1 e\u0301\U0001F600", 10}};
    for (const auto& [text, characters] : cases) {
        label.SetText(text);
        EXPECT_EQ(label.Vertices().size(), characters * 4) << text;
        RenderScreen();
    }
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(LabelTest, AbsurdSizesAndScalesLeaveOtherTextsReadable) {
    ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": "H")");
    const Picture before = RenderScreen();
    for (const char* absurd :
         {R"({"name": "a", "scale": [1e7, 1e7, 1], "components": [{"type": "BasicLabel", "text": "H"}]})",
          R"({"name": "a", "components": [
              {"type": "AdvancedLabel", "text": "<u>hello</u> 公告", "fontSize": 3e38, "outlineWidth": 1}]})"}) {
        SceneObject& object = Show(absurd);
        RenderScreen();
        // The absurd object is drawn once and then hidden, so the comparison shows whether drawing
        // it left anything behind that spoils the other label.
        object.SetActive(false);
        EXPECT_TRUE(RenderScreen() == before) << absurd;
    }
}

TEST_F(LabelTest, ParagraphsAlignOnTheirOwnAndLinksAreFoundWhereTheyAreDrawn) {
    auto& label = ShowOne<AdvancedLabel>(R"("type": "AdvancedLabel", "alignment": "topLeft")");
    // Scaled by 0.8 about the centre, a label 400 wide spans 40 to 360, the edges expected below.
    // FindLinkAt gets places on the screen, so it must take the scale into account.
    label.Owner().localScale = {0.8F, 0.8F, 1};
    label.SetText(
        "<link=one><color=red>HH</color></link> H<align=right>\n"
        "<color=blue><u><link=http://h/two>HH</link></u></color></align>");
    const Picture shot = RenderScreen();
    const Rect first = Extent(shot, red), second = Extent(shot, blue);
    // The align tag opens at the end of this paragraph, before its line break, and yet the
    // paragraph stays at the left.
    EXPECT_NEAR(first.x, 40, 6);
    EXPECT_NEAR(second.Right(), 360, 6);
    EXPECT_EQ(label.FindLinkAt(first.Center()), 0);
    EXPECT_EQ(label.Links().at(label.FindLinkAt(second.Center())).id, "http://h/two");
    EXPECT_EQ(label.FindLinkAt(Extent(shot, white).Center()), -1);
    EXPECT_EQ(label.FindLinkAt({first.x, second.Center().y}), -1);
}

TEST_F(LabelTest, TheOutlineSurroundsTheGlyphsAndTheUnderlayLiesBesideThem) {
    auto& label = ShowOne<AdvancedLabel>(
        R"("type": "AdvancedLabel", "text": "H", "fontSize": 100, "outlineColor": "red", "outlineWidth": 0.2)");
    const Picture outlined = RenderScreen();
    const Rect glyph = Extent(outlined, white);
    EXPECT_TRUE(Extent(outlined, red).Covers(glyph.Grown(3)));

    label.outlineWidth = 0;
    label.CurrentMaterial()->SetColor(Material::PropertyToId("_UnderlayColor"), {0, 0, 1, 1});
    label.CurrentMaterial()->SetFloat(Material::PropertyToId("_UnderlayOffsetX"), 3);
    // At this font size an offset of 3 moves the underlay by 30, that is 10 for each 1.
    EXPECT_NEAR(Extent(RenderScreen(), blue).Right(), glyph.Right() + 30, 2);
}

}  // namespace
