/*
 * Runs the console with a pipe for its input and a file for its output. Tests type commands into
 * the pipe, let frames pass, and then look at the effect on the interface or at the printed text.
 * Lines are obeyed only during frames, so typing alone changes nothing.
 */
#include "platform/display/console.h"

#include <unistd.h>

#include "focus_recorder.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/button.h"
#include "platform/ui/picture.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// As the first base of ConsoleTest, this opens the pipe and the file before the console gets them
// and closes them after the engine is gone.
struct Streams {
    Streams() { EXPECT_EQ(pipe(input), 0); }
    ~Streams() {
        close(input[0]);
        CloseInput();
        std::fclose(output);
    }

    void Type(std::string_view text) const {
        EXPECT_EQ(write(input[1], text.data(), text.size()), std::ssize(text));
    }
    // Leaves -1 behind, so the destructor can call this again without closing a descriptor that
    // has since been reused.
    void CloseInput() { close(std::exchange(input[1], -1)); }
    std::string Printed() const { return ReadFileText(folder / "output"); }

    int input[2]{};
    TempDir folder;
    std::FILE* output = std::fopen((folder / "output").c_str(), "w");
};

struct ConsoleTest : Streams, UiTest {
    ConsoleTest() { GetServices().Provide<Console>(std::make_shared<Console>(input[0], output)); }
};

TEST_F(ConsoleTest, PrintsChangesAtMostTenTimesASecondAndNeverLosesTheLast) {
    auto& label = ShowOne<BasicLabel>(R"("type": "BasicLabel", "text": "<b>first</b>")");
    Advance(1);
    EXPECT_EQ(Printed(), "screen: first\n");

    // The expected numbers fit one line every seventh frame: 1, 8, 15 and so on up to 57 makes
    // nine, and the 64th frame prints the latest text, 63.
    for (int frame = 1; frame <= 63; ++frame) {
        label.SetText(std::to_string(frame));
        Step();
    }
    EXPECT_EQ(std::ranges::count(Printed(), '\n'), 1 + 9);
    Step();
    EXPECT_TRUE(Printed().ends_with("screen: 57\nscreen: 63\n"));

    // One frame later no line is due yet, so only the end of the run can print this one.
    label.SetText("last");
    Step();
    EXPECT_TRUE(Printed().ends_with("screen: 63\n"));
    Restart();
    EXPECT_TRUE(Printed().ends_with("screen: last\n"));
}

TEST_F(ConsoleTest, ObeysCommandsAsTheirLinesArrive) {
    // The text closes and opens braces itself, which turns the single component of ShowOne into
    // three on one object.
    auto& button =
        ShowOne<Button>(R"("type": "Image", "color": "#00f"}, {"type": "BasicLabel", "text": "Try again"},
                                      {"type": "Button")");
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    const auto& focus = Add<FocusRecorder>();

    // Without a line end this is not yet a command; the next piece completes it.
    Type("click Try");
    Advance(0.1);
    EXPECT_EQ(clicks, 0);
    Type(fmt::format(" again\r\n\nclick one\nfocus off\nfocus on\nshot {}\n", (folder / "a b.png").string()));
    Advance(0.2);
    EXPECT_EQ(clicks, 2);
    EXPECT_THAT(focus.changes, ElementsAre(false, true));
    EXPECT_EQ(Picture::DecodePng(ReadFileBytes(folder / "a b.png")).Pixel(399, 199), blue);
    EXPECT_EQ(Printed(), "screen: [Try again]\n");
    EXPECT_FALSE(GetApplication().ExitStatus());

    // The last line has no line end either, so the end of input must complete it.
    Type("quit");
    CloseInput();
    Advance(0.1);
    EXPECT_EQ(GetApplication().ExitStatus(), 0);
}

TEST_F(ConsoleTest, BadCommandsAreWarnedOfAndTheEndOfInputChangesNothing) {
    // Nothing reads the pipe until frames run, so the text has to fit into the pipe's buffer, 64
    // KiB by default on Linux, or the write would block.
    Type("click nothing\nfocus maybe\nshot /no/such/folder/a.png\n" + std::string(40'000, 'x') + "\n");
    CloseInput();
    Advance(1);
    EXPECT_THAT(log.Lines(Log::Level::Warning),
                ElementsAre(HasSubstr("no button \"nothing\""), HasSubstr("unknown command \"focus maybe\""),
                            HasSubstr("/no/such/folder"), HasSubstr("unknown command \"xxx")));
    EXPECT_FALSE(GetApplication().ExitStatus());
}

}  // namespace
