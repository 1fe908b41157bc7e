/*
 * Drives clicks, presses and drags over a small rendered screen and checks which target reacts,
 * then which texts count as visible there. The fixture's buttons report each click twice: a
 * listener adds the button's name to a shared list, and the action named in the template raises a
 * counter. Most tests read that list, which grows until the fixture's own click helper clears it,
 * so a test that drives the pointer directly sees all clicks since the start. The visibility tests
 * change colours, positions and layering between readings of the same screen.
 */
#include "platform/ui/pointer.h"

#include "platform/engine/component_registry.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/page_protocol.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"
#include "platform/ui/slider.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The screen is 400 by 200. A centred button of 100 by 50 spans x 150 to 250 and y 75 to 125, so
// `corner` misses it.
constexpr Vector2 middle{200, 100}, corner{5, 5};

struct Counter : Component {
    void Count() { ++count; }
    int count = 0;
};

// Initialised before the tests run, so that a template can name the type "Counter" and its action
// "Count".
const bool registered = RegisterComponent<Counter>("Counter", {{"Count", &Counter::Count}});

/// A word "w" on every pixel of its rectangle, as a page's bitmap would show them: all in one item, or each
/// in an item of its own.
struct Words final : Graphic {
    void Draw(const Placement& placement, std::vector<DrawItem>& items) override {
        const Rect area = placement.LocalRect();
        // Built at the first draw and kept: a later change of the rectangle's size would not
        // change the words.
        if (!list) {
            auto words = std::make_shared<std::vector<PageProtocol::Word>>();
            for (float y = 0; y < area.height; ++y) {
                for (float x = 0; x < area.width; ++x) words->push_back({"w", {x, y, 1, 1}});
            }
            list = std::move(words);
        }
        if (together) {
            items.push_back({PaintedText{list, {}, area}, placement, area});
            return;
        }
        // Each item still claims the whole area, so all of them overlap although their words do
        // not.
        for (const auto& word : *list) {
            items.push_back(
                {PaintedText{std::make_shared<std::vector<PageProtocol::Word>>(1, word), {}, area}, placement,
                 area});
        }
    }

    std::shared_ptr<const std::vector<PageProtocol::Word>> list;
    bool together = true;
};

struct PointerTest : UiTest {
    /// In the middle of the screen, with a child for its caption.
    Button& AddButton(const std::string& name, const std::string& caption = "OK") {
        // Doubled braces come out of the formatting as single ones. The name is used twice: for
        // the object, and in "{0}.Count", which leads the click to the counter on that same
        // object.
        const auto text = fmt::format(
            R"({{"name": "{0}", "components": [{{"type": "RectTransform", "size": [100, 50]}}, {{"type": "Image"}},
                                               {{"type": "Counter"}}, {{"type": "Button", "onClick": "{0}.Count"}}],
                 "children": [{{"name": "caption", "components": [
                     {{"type": "BasicLabel", "fontSize": 12, "text": "{1}"}}]}}]}})",
            name, caption);
        Button& button = *Show(text).GetComponent<Button>();
        button.onClick.Add([this, name] { clicks.push_back(name); });
        return button;
    }

    std::vector<std::string> Click(Vector2 position) {
        clicks.clear();
        ClickAt(position);
        return clicks;
    }

    std::vector<std::string> clicks;
};

TEST_F(PointerTest, AClickGoesToTheTopmostVisibleTarget) {
    AddButton("under");
    Button& over = AddButton("over");
    ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": "labels are no obstacle")");
    EXPECT_THAT(Click(middle), ElementsAre("over"));
    EXPECT_THAT(Click(corner), IsEmpty());

    // A button that is not interactable still takes the click from the one beneath; only an
    // inactive one lets it through.
    over.SetInteractable(false);
    EXPECT_THAT(Click(middle), IsEmpty());
    over.Owner().SetActive(false);
    EXPECT_THAT(Click(middle), ElementsAre("under"));

    // Barely visible, with an alpha of 1/15, the veil still stops clicks; at zero it does not.
    auto& veil = ShowOne<Image>(R"("type": "Image", "color": "#0001")");
    EXPECT_THAT(Click(middle), IsEmpty());
    veil.color.a = 0;
    EXPECT_THAT(Click(middle), ElementsAre("under"));
    canvas.GetComponent<PointerRaycaster>()->SetEnabled(false);
    EXPECT_THAT(Click(middle), IsEmpty());
}

TEST_F(PointerTest, AWindowShieldsWhatLiesBeneathItUntilItIsSwitchedOff) {
    auto& window = ShowOne<Canvas>(R"("type": "Canvas", "sortingOrder": 1)");
    AddButton("under");
    EXPECT_THAT(Click(middle), IsEmpty());
    EXPECT_FALSE(ClickButton("under"));

    AddButton("inside").Owner().SetParent(&window.Owner());
    EXPECT_THAT(Click(middle), ElementsAre("inside"));
    window.SetEnabled(false);
    EXPECT_THAT(Click(middle), ElementsAre("under"));
}

TEST_F(PointerTest, APressDarkensAndOnlyAReleaseOnTheSameButtonClicks) {
    // Without a caption, the pixel in the middle shows the button's image and no text.
    Button& button = AddButton("button", "");
    Pointer pointer;
    pointer.Press(middle);
    EXPECT_LT(RenderScreen().Pixel(200, 100).r, 220);
    pointer.Release(corner);
    EXPECT_EQ(RenderScreen().Pixel(200, 100), white);
    pointer.Press(corner);
    pointer.Release(middle);

    // The press belongs to the destroyed button, so a successor in the same place gets no click
    // from the release.
    pointer.Press(middle);
    button.Owner().Destroy();
    Step();
    AddButton("successor");
    pointer.Release(middle);
    EXPECT_THAT(clicks, IsEmpty());
}

TEST_F(PointerTest, TheTemplatesActionOutlastsListenersAndTheirFailures) {
    Button& button = AddButton("button");
    // Also drops the fixture's listener, so `Click` reports nothing and only the counter shows
    // that the action ran.
    button.onClick.Clear();
    button.onClick.Add([] { throw std::runtime_error("broken listener"); });
    EXPECT_THAT(Click(middle), IsEmpty());
    EXPECT_EQ(Get<Counter>("button").count, 1);
    EXPECT_TRUE(log.Contains("broken listener"));
}

TEST_F(PointerTest, ASliderFollowsADragOnlyWhileInteractable) {
    auto& slider = ShowOne<Slider>(R"("type": "Slider")");
    Pointer pointer;
    pointer.Press({100, 10});
    // 100 of 400 pixels is 0.25. The drag past the right edge then stops at 1, and neither a move
    // after the release nor a click while not interactable brings it to 0.5.
    EXPECT_EQ(slider.Value(), 0.25F);
    pointer.Move({900, -50});
    pointer.Release({900, -50});
    pointer.Move(middle);
    slider.interactable = false;
    ClickAt(middle);
    EXPECT_EQ(slider.Value(), 1);
}

TEST_F(PointerTest, ButtonsAreFoundByCaptionOrName) {
    AddButton("first", "<b>Try</b> again").Owner().localPosition = {-120, 0, 0};
    AddButton("second", "Try again");
    AddButton("close", "").Owner().localPosition = {120, 0, 0};
    EXPECT_EQ(DescribeScreen(), "[Try again] | [Try again] | [close]");
    // Of two equal captions the later button is taken, and markup does not count as caption. The
    // operands run left to right, which gives the order of `clicks` below.
    EXPECT_TRUE(ClickButton("Try again") && ClickButton("first") && ClickButton("close"));
    EXPECT_FALSE(ClickButton("Try"));
    EXPECT_THAT(clicks, ElementsAre("second", "first", "close"));
}

TEST_F(PointerTest, TextIsVisibleUnlessSwitchedOffOrBehindSomethingOpaque) {
    auto& label = ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": " one\n<color=red>two</color>")");
    // An alpha of c, or 0.8, still lets the text count as visible; only full opacity hides it.
    auto& cover = ShowOne<Image>(R"("type": "Image", "color": "#000c", "cornerRadius": 30)");
    EXPECT_THAT(VisibleTexts(), ElementsAre("one two"));
    cover.color.a = 1;
    EXPECT_THAT(VisibleTexts(), IsEmpty());
    cover.Owner().localPosition = {200, 0, 0};
    EXPECT_THAT(VisibleTexts(), ElementsAre("one two"));

    label.color.a = 0;
    EXPECT_THAT(VisibleTexts(), IsEmpty());
    label.color.a = 1;
    label.Owner().localPosition = {0, 500, 0};
    EXPECT_THAT(VisibleTexts(), IsEmpty());
}

TEST_F(PointerTest, EveryWordOfAFullScreenIsReadInOnePassUnlessSomethingOpaqueHidesIt) {
    ShowOne<Image>(R"("type": "Image", "color": "#000")");
    auto& words =
        Show(R"({"name": "words", "components": [{"type": "RectTransform"}]})").AddComponent<Words>();
    // Covers the right half, leaving 200 columns of 200 rows: 40,000 of the 80,000 words.
    Show(R"({"name": "half", "components": [{"type": "RectTransform", "anchor": [0.5, 0, 1, 1]},
                                             {"type": "Image", "color": "#fff"}]})");
    for (const bool together : {true, false}) {
        words.together = together;
        // The thread's processor time, unlike elapsed time, does not grow while other processes
        // hold the machine.
        const double start = ThreadProcessorSeconds();
        const std::vector<std::string> texts = VisibleTexts();
        // Pairs of items would take minutes of the processor.
        EXPECT_LT(ThreadProcessorSeconds() - start, 10.0) << together;
        ASSERT_THAT(texts, testing::SizeIs(1)) << together;
        EXPECT_EQ(std::ranges::count(texts[0], 'w'), 200 * 200) << together;
    }
}

}  // namespace
