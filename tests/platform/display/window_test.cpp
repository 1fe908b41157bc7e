/*
 * Runs the launcher in a real window on a private X server, with input from xdotool and pixels
 * read back from the screen. Both take effect after some delay, so most checks step frames until
 * the expected state appears.
 */
#include "desktop.h"
#include "focus_recorder.h"
#include "platform/display/display.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;

namespace {

// Desktop comes first so that the display exists before the engine starts and outlives it.
struct WindowTest : Desktop, UiTest {
    bool Shows(int x, int y, std::uint32_t color) {
        return StepUntil([&] { return PixelAt(x, y) == color; });
    }
};

TEST_F(WindowTest, DrawsTakesClicksResizesReportsFocusAndQuitsOnClose) {
    // The button sits in the lower right corner. On a 400 by 200 screen its centre is at 350, 175;
    // at 600 by 300 it moves to 550, 275.
    Show(R"({"name": "button", "components": [{"type": "RectTransform", "anchor": [1, 1], "size": [100, 50]},
                                              {"type": "Image", "color": "#ff8000"}, {"type": "Button"}]})");
    int clicks = 0;
    Get<Button>("button").onClick.Add([&] { ++clicks; });
    const auto& focus = Add<FocusRecorder>();
    AttachDisplay({});
    ASSERT_FALSE(IsHeadless());
    EXPECT_TRUE(Shows(350, 175, 0xff8000));

    Do({"windowfocus", "mousemove", "--window", "%1", "350", "175", "mousedown", "1"});
    // The pressed button is drawn at three quarters of its colour: 255 becomes 191 (bf) and 128
    // becomes 96 (60).
    EXPECT_TRUE(Shows(350, 175, 0xbf6000));
    Do({"mouseup", "1"});
    EXPECT_TRUE(StepUntil([&] { return clicks == 1; }));

    Do({"windowsize", "600", "300"});
    ASSERT_TRUE(StepUntil([] { return GetScreen().width == 600 && GetScreen().height == 300; }));
    EXPECT_TRUE(Shows(550, 275, 0xff8000));
    EXPECT_EQ(PixelAt(350, 175), 0U);

    GetQuality().uiRenderScale = 0.5F;
    // The new colour proves that a frame drawn at half scale still lands in the same place in the
    // window.
    Get<Image>("button").color = {0, 0, 1, 1};
    EXPECT_TRUE(Shows(550, 275, 0x0000ff));

    Do({"windowunmap"});
    EXPECT_TRUE(StepUntil([&] { return focus.changes == std::vector{false}; }));
    Do({"windowmap", "--sync", "windowfocus"});
    EXPECT_TRUE(StepUntil([&] { return focus.changes == std::vector{false, true}; }));
    EXPECT_TRUE(Shows(550, 275, 0x0000ff));

    AskToClose();
    EXPECT_TRUE(StepUntil([] { return GetApplication().ExitStatus() == 0; }));
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(WindowTest, AScreenLargerThanTheDesktopShrinksInProportionUnlessItWasAskedFor) {
    Restart();
    AttachDisplay({});
    // 1088 is 85 percent of the desktop's 1280. The dpi shrinks by the same factor, so the screen
    // stays 6 inches wide, as 2400 pixels at 400 dpi are.
    EXPECT_EQ(GetScreen().width, 1088);
    EXPECT_EQ(GetScreen().height, 490);
    EXPECT_NEAR(GetScreen().width / GetScreen().dpi, 2400.0 / 400, 0.01);

    Restart();
    AttachDisplay({.exactSize = true});
    EXPECT_FALSE(IsHeadless());
    EXPECT_EQ(GetScreen().width, 2400);
}

TEST_F(WindowTest, TheConsoleTakesOverOnRequestOrWhenNobodyCouldSeeAWindow) {
    AttachDisplay({.headless = true});
    EXPECT_TRUE(IsHeadless());

    // The first two drivers start but show nothing, and the third does not exist. The constructor
    // of Desktop sets x11 again for a following test.
    for (const char* driver : {"offscreen", "dummy", "unknown"}) {
        Restart();
        setenv("SDL_VIDEODRIVER", driver, 1);
        AttachDisplay({});
        EXPECT_TRUE(IsHeadless()) << driver;
    }
}

}  // namespace
