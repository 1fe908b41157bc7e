// What the tests read of a program that is still writing: a long line reaches the file in pieces of the
// size of its writer's buffer, and no piece may pass for the line.

#include "e2e/launcher_fixture.h"

namespace {

struct LauncherFixtureTest : Testing::LauncherFixture {};

TEST_F(LauncherFixtureTest, ALineIsReadOnlyOnceWholeAndTheLastPieceOnceTheProgramHasEnded) {
    // In place of the launcher, a program that stops in the middle of a line until it is told to go on.
    // Each printf is one write; standard error says when it has been made.
    launcher.emplace(Words{"sh", "-c",
                           "printf 'screen: one\\nscreen: tw'; echo written >&2; read -r go; "
                           "printf 'o\\nscreen: thr'; echo written >&2; read -r go; printf 'ee'"});
    ASSERT_TRUE(Testing::Eventually([&] { return launcher->Errors() == "written\n"; }));
    EXPECT_EQ(launcher->Output(), "screen: one\n");
    EXPECT_EQ(Screen(), "screen: one");

    Click("on");
    ASSERT_TRUE(Testing::Eventually([&] { return launcher->Errors() == "written\nwritten\n"; }));
    EXPECT_EQ(Screen(), "screen: two");

    Click("on");
    ASSERT_EQ(launcher->Wait(), 0);
    EXPECT_EQ(launcher->Output(), "screen: one\nscreen: two\nscreen: three");
}

}  // namespace
