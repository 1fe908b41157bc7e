// What the tests read of the programs that they run, while those still write: a long line reaches the file
// in pieces of the size of its writer's buffer, and no piece may pass for the line; and the server's log
// holds a request by the time its answer arrives.

#include "e2e/launcher_fixture.h"

#include <httplib.h>

#include "platform/core/text.h"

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

TEST_F(LauncherFixtureTest, TheServerLogsARequestBeforeItsAnswerArrives) {
    // So that a launcher that has had all its answers has all its requests in the log. The largest file,
    // slowly, arrives in many pieces.
    StartServer({"--bandwidth", "100"});
    const std::string listening(Platform::Split(server->Output(), '\n').at(0));
    std::filesystem::path largest;
    for (const auto& entry : std::filesystem::directory_iterator(demo.cdn)) {
        if (largest.empty() || entry.file_size() > std::filesystem::file_size(largest))
            largest = entry.path();
    }
    ASSERT_GT(std::filesystem::file_size(largest), 100'000U);
    const std::string path = "/cdn/" + largest.filename().string();

    httplib::Client client(listening.substr(listening.rfind(' ') + 1));
    std::string logged;
    client.Get(path, [&](const char*, std::size_t) {
        logged = server->Output();
        return false;
    });
    EXPECT_THAT(logged, testing::HasSubstr("\n200 GET " + path + "\n"));
}

}  // namespace
