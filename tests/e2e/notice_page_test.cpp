// A notice page that breaks the program that paints it, as a player meets it: it costs only the page.

#include <csignal>
#include <fstream>

#include "e2e/launcher_fixture.h"
#include "platform/core/text.h"

using namespace Platform;
using namespace testing;

namespace {

/// The page renderers of a launcher by `ps`, those that it has not waited for included, and those that
/// outlived it.
std::vector<std::string> RenderersOf(pid_t launcher) {
    // The equals signs leave out the column headings, so every line is a process: parent, state,
    // command line.
    Testing::Process ps({"ps", "-eo", "ppid=,stat=,args="});
    if (ps.Wait() != 0) throw std::runtime_error("ps failed: " + ps.Errors());
    const std::string listing = ps.Output();
    std::vector<std::string> found;
    for (const std::string_view line : Split(listing, '\n')) {
        const std::string_view text = Trim(line);
        // The space after the number keeps launcher 12 from claiming the children of 123.
        const bool child = text.starts_with(std::to_string(launcher) + " ");
        const bool orphan = text.ends_with("orvi-page-renderer " + std::to_string(launcher));
        // For a child that has ended but was not waited for, ps has only the kernel's name of it,
        // cut to 15 characters, hence "orvi-page-rende". An orphan has another parent, so it is
        // known by the launcher's id at the end of its command line.
        if ((child && text.find("orvi-page-rende") != text.npos) || orphan) found.emplace_back(text);
    }
    return found;
}

/// A process's peak resident memory so far, in MB, from /proc.
double PeakMb(pid_t process) {
    std::ifstream status(fmt::format("/proc/{}/status", process));
    for (std::string line; std::getline(status, line);) {
        // The value is in kB, so 65536 gives 64. This mark does not fall when memory is freed, so
        // a short peak still shows later, but it must be read while the process lives.
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    }
    throw std::runtime_error("no peak memory in /proc");
}

// TEST_F and TEST_P share this fixture; only the TEST_P may call GetParam().
struct NoticePageTest : Testing::LauncherFixture, WithParamInterface<std::string> {
    /// Offers a new application, whose notice is `page`.
    void Offer(const std::string& page) {
        const auto file = Testing::WriteFile(demo.folder / "notice.html", page);
        StartServer({"--road", "offered", "--notice-page", file.string()});
        StartLauncher();
        ASSERT_TRUE(Shows("A new version is available"));
    }

    bool Logs(std::string_view text) const {
        return Testing::Eventually([&] { return launcher->Errors().find(text) != std::string::npos; });
    }
};

TEST_F(NoticePageTest, AGoodPageIsPaintedAndItsRendererEnds) {
    Offer("<p>Party rooms for eight</p>");
    EXPECT_TRUE(Shows("Party rooms for eight"));
    // An empty list means that the launcher has also waited for its renderer, since one that ended
    // without that would still be listed.
    EXPECT_TRUE(Testing::Eventually([&] { return RenderersOf(launcher->Id()).empty(); }));
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(NoticePageTest, APageOfManySmallWordsIsReadAndLeftAtOnce) {
    std::string page = "<body style='font-size: 1px'>";
    for (int word = 0; word < 20'000; ++word) page += "a ";
    Offer(page);
    ASSERT_TRUE(Shows("a a a a a a a a"));
    EXPECT_THAT(Screen(), HasSubstr("[LATER]"));
    Click("LATER");
    // The click is only written to the launcher's input, so the screen changes some time later.
    ASSERT_TRUE(Testing::Eventually([&] { return Screen().find("a a a a") == std::string::npos; }));
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(NoticePageTest, AnAnswerOfWordsBeyondTheBoundCostsNoMoreThanTheDemosNotice) {
    StartServer({"--road", "offered"});
    StartLauncher();
    ASSERT_TRUE(Shows("What is new"));
    ASSERT_TRUE(Testing::Eventually([&] { return RenderersOf(launcher->Id()).empty(); }));
    // Taken once the renderer is gone, so that the peak includes receiving its answer, and before
    // the click, after which the launcher goes on to the game.
    const double demoPeak = PeakMb(launcher->Id());
    Click("startBtn");
    ASSERT_TRUE(ReachesBuild(2));

    // 23.6 MB of words, which the page's bitmap would show and the screen reader read out.
    Offer("<!--renderer:wordy--><p>Party rooms for eight</p>");
    // Either outcome ends the wait: the refusal, or the words on the screen. If they were shown,
    // the checks below fail at once instead of after a time limit.
    ASSERT_TRUE(Testing::Eventually([&] {
        return launcher->Errors().find("cannot show its page") != std::string::npos ||
               Screen().find("wordyaaaa") != std::string::npos;
    }));
    ASSERT_TRUE(Testing::Eventually([&] { return RenderersOf(launcher->Id()).empty(); }));
    ASSERT_TRUE(Shows("[LATER]"));
    EXPECT_LT(PeakMb(launcher->Id()), demoPeak + 64) << "the demo's notice: " << demoPeak << " MB";
    EXPECT_THAT(launcher->Errors(), HasSubstr("the web view cannot show its page: the page renderer"));
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(NoticePageTest, ARendererThatStartsThreadsWithoutEndGetsSixteenAndTheLaunchGoesOn) {
    // As a page that has taken its renderer over would, by raw clones on one shared stack.
    Offer("<!--renderer:threads 5000-->");
    ASSERT_TRUE(Shows("threads started: "));
    const std::string screen = Screen();
    // The number starts right after the label, and std::stoi stops at the first character that is
    // no digit. Both use one copy of the screen, so the position fits the text.
    const std::size_t at = screen.find("threads started: ") + std::string_view("threads started: ").size();
    EXPECT_LE(std::stoi(screen.substr(at)), 16) << screen;
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_P(NoticePageTest, APageThatBreaksItsRendererLeavesTheNoticeAsIfItHadNotBeenFetched) {
    Offer(GetParam() + "<p>Party rooms for eight</p>");
    // The failure has to be logged first: before that, a screen without "Party rooms" could just
    // mean that the page is still being painted.
    ASSERT_TRUE(Logs("the web view cannot show its page: the page renderer"));
    ASSERT_TRUE(Shows("[UPDATE]"));
    const std::string screen = Screen();
    EXPECT_THAT(screen, AllOf(HasSubstr("[LATER]"), HasSubstr("[UPDATE]"), Not(HasSubstr("Party rooms"))));
    // Checked once, without polling: by the time the notice stands without its page, the broken
    // renderer must have ended and been waited for.
    EXPECT_THAT(RenderersOf(launcher->Id()), IsEmpty());

    // The same screen as a page that the server fails to send.
    const pid_t first = launcher->Id();
    // SIGTERM must lead to an orderly exit with status 0. The id was saved because StartLauncher
    // replaces the process it belongs to.
    launcher->Signal(SIGTERM);
    ASSERT_EQ(launcher->Wait(), 0);
    EXPECT_THAT(RenderersOf(first), IsEmpty());
    // The running server sees the switch, so only the launcher is started again.
    Break("notice");
    StartLauncher();
    ASSERT_TRUE(Logs("the web view cannot show its page: The server answered with status 503"));
    // The whole line is compared, so any trace of the broken page, or a missing button, would
    // show.
    EXPECT_TRUE(Testing::Eventually([&] { return Screen() == screen; })) << Screen();
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
}

// Only the TEST_P is repeated, once for each of these pages; the TEST_F tests run once.
INSTANTIATE_TEST_SUITE_P(Pages, NoticePageTest,
                         Values(R"(<html style="display:table-cell !important"><body>x</body></html>)",
                                "<!--renderer:hang-->", "<!--renderer:absurd-->", "<!--renderer:greedy-->"));

TEST_F(NoticePageTest, DecliningWhileThePageIsPaintedReachesTheGame) {
    Offer("<!--renderer:hang-->");
    // A live renderer shows that painting has begun, and a page that hangs keeps it going, so the
    // click falls in the middle of it.
    ASSERT_TRUE(Testing::Eventually([&] { return !RenderersOf(launcher->Id()).empty(); }));
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
    // Giving up a page because the player moved on is not a failure and must not be logged as one.
    // ReachesBuild has waited for the exit, so the log is complete here.
    EXPECT_THAT(launcher->Errors(), Not(HasSubstr("the web view cannot show its page")));
    EXPECT_TRUE(Testing::Eventually([&] { return RenderersOf(launcher->Id()).empty(); }));
}

TEST_F(NoticePageTest, TheRendererDiesWithTheLauncher) {
    Offer("<!--renderer:hang-->");
    ASSERT_TRUE(Testing::Eventually([&] { return !RenderersOf(launcher->Id()).empty(); }));
    const pid_t killed = launcher->Id();
    // SIGKILL cannot be caught, so the launcher gets no chance to end its renderer itself.
    launcher->Signal(SIGKILL);
    launcher->Wait();
    // With its parent dead, a surviving renderer could be found only by the id in its command
    // line. Its end may come a moment after the launcher's, hence the polling.
    EXPECT_TRUE(Testing::Eventually([&] { return RenderersOf(killed).empty(); }));
}

}  // namespace
