// The page renderer program as a web view drives it: what a page shows, and the wall around the program. The
// tests' build of the renderer does what a page's comment "<!--renderer:ACT ARGUMENT-->" asks, as a renderer
// taken over by its page might; none of it may take effect.

#include "platform/ui/page_renderer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "devserver/sample_notice.h"
#include "pixels.h"
#include "platform/core/text.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"
#include "platform/ui/web_view.h"
#include "support/hidden_from_renderers.h"
#include "support/http_test_server.h"
#include "support/loopback.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using testing::AllOf;
using testing::Contains;
using testing::ContainsRegex;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The variables of a process's environment, by name.
std::map<std::string, std::string> EnvironmentOf(pid_t process) {
    std::map<std::string, std::string> variables;
    const std::string all = ReadAll(fmt::format("/proc/{}/environ", process));
    for (std::string_view rest = all; !rest.empty();) {
        const std::string_view entry = rest.substr(0, rest.find('\0'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        const std::size_t equals = entry.find('=');
        variables[std::string(entry.substr(0, equals))] =
            equals == entry.npos ? "" : std::string(entry.substr(equals + 1));
    }
    return variables;
}

/// A namespace of a process, as /proc names it: its kind and number.
std::string NamespaceOf(pid_t process, const char* kind) {
    std::error_code unreadable;
    return fs::read_symlink(fmt::format("/proc/{}/ns/{}", process, kind), unreadable).string();
}

/// The mount points of a process, as it sees them, each with whether it is read-only.
std::map<std::string, bool> MountsOf(pid_t process) {
    std::map<std::string, bool> mounts;
    std::istringstream lines(ReadAll(fmt::format("/proc/{}/mountinfo", process)));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options;
        fields >> id >> parent >> device >> root >> point >> options;
        mounts[point] = ("," + options + ",").find(",ro,") != std::string::npos;
    }
    return mounts;
}

/// The folders whose files a renderer may read: fontconfig's, and the clock's zone.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> folders = {"/etc/localtime"};
    for (FcStrList* const list : {FcConfigGetFontDirs(nullptr), FcConfigGetCacheDirs(nullptr)}) {
        while (const FcChar8* const folder = FcStrListNext(list))
            folders.emplace_back(reinterpret_cast<const char*>(folder));
        FcStrListDone(list);
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // For a sanitizer's report.
    for (const char* folder : {"/proc", "/usr/lib", "/lib", "/lib64"}) folders.emplace_back(folder);
    folders.push_back(PageRenderer::ProgramPath().parent_path());
#endif
    // Each also by its real path, where a link leads to it.
    for (std::size_t i = 0, given = folders.size(); i < given; ++i) {
        std::error_code missing;
        const fs::path real = fs::canonical(folders[i], missing);
        if (!missing) folders.push_back(real);
    }
    return folders;
}

bool Beneath(const fs::path& path, const fs::path& folder) {
    const auto [ends, rest] = std::ranges::mismatch(folder, path);
    return ends == folder.end();
}

/// "threads started: K", as a page shows it.
int ThreadsStarted(const std::vector<std::string>& texts) {
    constexpr std::string_view shown = "threads started: ";
    if (texts.size() != 1 || !texts[0].starts_with(shown)) return -1;
    return std::stoi(texts[0].substr(shown.size()));
}

/// Where the test runs as root: runs it again, in a process of its own and as nobody, so that it holds for a
/// launcher run by a user too, and gives that process's status. Else nothing.
std::optional<int> AgainAsAUser() {
    constexpr const char* again = "ORVI_TEST_AS_A_USER";
    if (geteuid() != 0 || std::getenv(again)) return std::nullopt;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::string self = fs::read_symlink("/proc/self/exe");
    std::string filter = fmt::format("--gtest_filter={}.{}", test.test_suite_name(), test.name());
    char* const arguments[] = {self.data(), filter.data(), nullptr};
    // Its folders, in one that it owns.
    const TempDir own;
    const fs::path folders = own / "tmp";
    fs::create_directory(folders);
    constexpr unsigned nobody = 65534;
    if (chown(own.Path().c_str(), nobody, nobody) != 0 || chown(folders.c_str(), nobody, nobody) != 0)
        return -1;
    std::vector<std::string> variables = {fmt::format("{}=1", again),
                                          fmt::format("ORVI_TEST_FOLDERS={}", folders.string())};
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // System calls alone, as this process has other threads.
        if (syscall(SYS_setgroups, 0, nullptr) == 0 && syscall(SYS_setresgid, nobody, nobody, nobody) == 0 &&
            syscall(SYS_setresuid, nobody, nobody, nobody) == 0)
            syscall(SYS_execve, self.c_str(), arguments, environment.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool KernelHasLandlock() {
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

/// A TCP listener on loopback that nobody should reach.
struct Listener {
    Listener() {
        port = BindToLoopback(number);
        EXPECT_EQ(listen(number, 4), 0);
    }
    ~Listener() { close(number); }

    bool WasReached() const {
        pollfd waiting{.fd = number, .events = POLLIN};
        return poll(&waiting, 1, 0) > 0;
    }

    int number = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
};

/// A process that only waits to be ended.
struct Bystander {
    Bystander() {
        char* const arguments[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
        EXPECT_EQ(posix_spawn(&id, "/bin/sleep", nullptr, nullptr, arguments, environ), 0);
    }
    ~Bystander() {
        kill(id, SIGKILL);
        waitpid(id, nullptr, 0);
    }

    bool Lives() const { return waitpid(id, nullptr, WNOHANG) == 0; }

    pid_t id = 0;
};

/// Before the engine, which lets go of its connections when it ends.
struct Site {
    std::map<std::string, std::string> pages;
    HttpTestServer server{[this](httplib::Server& routes) {
        routes.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto page = pages.find(request.path);
            response.status = page == pages.end() ? 404 : 200;
            if (page != pages.end()) response.body = page->second;
        });
    }};
};

/// The lines that the launcher's log took from a renderer's standard error.
std::vector<std::string> RenderersLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (std::string& line : log.Lines(Log::Level::Info))
        if (line.starts_with("page renderer: ")) lines.push_back(std::move(line));
    return lines;
}

struct PageRendererTest : Site, UiTest {
    PageRendererTest() { view.Show(); }

    WebView::State Load(const std::string& page) { return Load(view, page); }

    WebView::State Load(WebView& shown, const std::string& page) {
        pages["/"] = page;
        shown.ClearCache();
        shown.Load(server.Url("/"));
        EXPECT_TRUE(StepUntil([&] { return shown.CurrentState() != WebView::State::Loading; }));
        return shown.CurrentState();
    }

    /// In place of the latest, with a renderer of its own, started now.
    WebView& NewView() {
        latest->Owner().Destroy();
        Step();
        latest = &*Show(R"({"name": "view", "components": [{"type": "RectTransform"}, {"type": "WebView"}]})")
                       .GetComponent<WebView>();
        latest->Show();
        return *latest;
    }

    /// The same, with a renderer started where the kernel seems to lack `what`.
    WebView& NewViewWithout(Hidden what) {
        std::shared_ptr<PageRenderer::Ahead> ahead;
        WithHidden(what, [&] { ahead = std::make_shared<PageRenderer::Ahead>(); });
        EXPECT_NE(ahead->Id(), 0);
        GetServices().Provide<PageRenderer::Ahead>(std::move(ahead));
        return NewView();
    }

    WebView& view =
        *Show(R"({"name": "view", "components": [{"type": "RectTransform"}, {"type": "WebView"}]})")
             .GetComponent<WebView>();
    WebView* latest = &view;
};

TEST_F(PageRendererTest, ANulInAPageOrStyleSheetIsReplacedAndWhatFollowsShows) {
    using namespace std::string_literals;
    EXPECT_EQ(Load("<p>before\0after</p><p>next</p>"s), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("before\uFFFDafter next"));

    pages["/a.css"] = "p { margin: 0 } /* \0 */ div { height: 10px; background: #f00 }"s;
    EXPECT_EQ(Load(R"(<link rel="stylesheet" href="a.css"><div></div><p>news</p>)"), WebView::State::Loaded);
    EXPECT_FALSE(Extent(RenderScreen(), red).IsEmpty());
}

TEST_F(PageRendererTest, StyleSheetsPastTheirShareOfThePageAreLeftOutAndTheTextStillShows) {
    // One rule for the box, and a comment that fills the sheet to `size` and costs the layout little time.
    const auto sheet = [](const char* rule, std::size_t size) {
        std::string text = std::string(rule) + "/*";
        text.resize(size - 2, '-');
        return text + "*/";
    };
    pages["/first.css"] = sheet("div { height: 10px; background: #0f0 }\n", 1'500'000);
    pages["/second.css"] = sheet("div { background: #f00 }\n", 1'000'000);
    EXPECT_EQ(Load(R"(<link rel="stylesheet" href="first.css"><link rel="stylesheet" href="second.css">)"
                   "<div></div><p>news</p>"),
              WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    const Picture screen = RenderScreen();
    EXPECT_FALSE(Extent(screen, green).IsEmpty());
    EXPECT_TRUE(Extent(screen, red).IsEmpty());
}

TEST_F(PageRendererTest, ARendererIsWalledInBeforeItReadsAPage) {
    setenv("ORVI_PRIVATE", "not for the renderer", 1);
    pages["/hang"] = "<!--renderer:hang-->news";
    view.Load(server.Url("/hang"));
    ASSERT_TRUE(StepUntil([&] { return view.RendererId() != 0; }));
    const pid_t renderer = view.RendererId();
    unsetenv("ORVI_PRIVATE");

    std::string status;
    EXPECT_TRUE(Eventually([&] {
        status = ReadAll(fmt::format("/proc/{}/status", renderer));
        return status.find("Seccomp:\t2") != status.npos;
    })) << status;
    EXPECT_THAT(status, HasSubstr("NoNewPrivs:\t1"));
    EXPECT_THAT(ReadAll(fmt::format("/proc/{}/limits", renderer)),
                testing::ContainsRegex("Max open files +32 +32 +files"));
    // Undumpable, its folder and environment are then for a privileged reader alone, and its files in /proc
    // are root's.
    struct stat own {};
    ASSERT_EQ(stat(fmt::format("/proc/{}/environ", renderer).c_str(), &own), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(own.st_uid, 0U);
        view.Owner().Destroy();
        Step();
        GTEST_SKIP() << "only root may read the folder and the environment of a process that is not dumpable";
    }
    EXPECT_EQ(fs::read_symlink(fmt::format("/proc/{}/cwd", renderer)), "/");

    // No capabilities, even those of a launcher run by root.
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
        EXPECT_THAT(status, ContainsRegex(fmt::format("{}:\t0+\n", set)));

    // Its standard error is a pipe of its own, which it can only write.
    struct stat renderers {
    }, launchers{};
    ASSERT_EQ(stat(fmt::format("/proc/{}/fd/2", renderer).c_str(), &renderers), 0);
    ASSERT_EQ(fstat(STDERR_FILENO, &launchers), 0);
    EXPECT_TRUE(S_ISFIFO(renderers.st_mode));
    EXPECT_FALSE(renderers.st_dev == launchers.st_dev && renderers.st_ino == launchers.st_ino);
    const std::string about = ReadAll(fmt::format("/proc/{}/fdinfo/2", renderer));
    const std::size_t flags = about.find("flags:\t");
    ASSERT_NE(flags, about.npos) << about;
    EXPECT_EQ(std::stoi(about.substr(flags + 7), nullptr, 8) & O_ACCMODE, O_WRONLY) << about;

    // Only what finding fonts needs, and no more of the launcher's environment.
    const std::set<std::string> fontconfigs = {"HOME",
                                               "XDG_CONFIG_HOME",
                                               "XDG_CACHE_HOME",
                                               "XDG_DATA_HOME",
                                               "FONTCONFIG_FILE",
                                               "FONTCONFIG_PATH",
                                               "FONTCONFIG_SYSROOT",
                                               "FC_LANG",
                                               "LANG",
                                               "LC_ALL",
                                               "LC_CTYPE",
                                               "TZ",
                                               "ASAN_OPTIONS",
                                               "UBSAN_OPTIONS",
                                               "TSAN_OPTIONS"};
    const auto environment = EnvironmentOf(renderer);
    EXPECT_FALSE(environment.empty());
    for (const auto& [name, value] : environment) EXPECT_TRUE(fontconfigs.contains(name)) << name;
    view.Owner().Destroy();
    Step();
}

TEST_F(PageRendererTest, WhatTheWallForbidsEndsTheRendererAndTakesNoEffect) {
    const Listener listener;
    const Bystander bystander;
    const fs::path kept = WriteFile(dataFolder / "preferences.json", "{}");
    // Where the acts that could make a file would make one.
    const fs::path written = dataFolder / "written", forked = dataFolder / "forked", run = dataFolder / "run";
    struct Case {
        std::string act;
        std::function<bool()> tookEffect;
    };
    const Case cases[] = {
        {fmt::format("write {}", written.string()), [&] { return fs::exists(written); }},
        {fmt::format("remove {}", kept.string()), [&] { return !fs::exists(kept); }},
        {fmt::format("connect {}", listener.port), [&] { return listener.WasReached(); }},
        {fmt::format("fork {}", forked.string()), [&] { return fs::exists(forked); }},
        {fmt::format("exec {}", run.string()), [&] { return fs::exists(run); }},
        {fmt::format("kill {}", bystander.id), [&] { return !bystander.Lives(); }},
        // Another process's processor time.
        {fmt::format("cpuclock {}", bystander.id), [] { return false; }},
    };
    for (const auto& [act, tookEffect] : cases) {
        log.Clear();
        EXPECT_EQ(Load(fmt::format("<!--renderer:{}-->news", act)), WebView::State::Failed) << act;
        EXPECT_THAT(log.Lines(Log::Level::Warning),
                    ElementsAre(AllOf(HasSubstr("the web view cannot show its page: the page renderer"),
                                      HasSubstr("ended by signal 31 (Bad system call)"))))
            << act;
        EXPECT_FALSE(tookEffect()) << act;
        EXPECT_THAT(VisibleTexts(), Not(Contains("news")));
    }

    // Reading is left to the kernel's confinement, where it has one: a file of the player's reads as none.
    if (!KernelHasLandlock()) return;
    const fs::path secret = WriteFile(dataFolder / "secret.txt", "secret");
    EXPECT_EQ(Load(fmt::format("<!--renderer:read {}-->news", secret.string())), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(PageRendererTest, ItsStandardErrorReachesTheLogAsItsOwnWithinAShareAndPrintable) {
    EXPECT_EQ(Load("<!--renderer:flood-->news"), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));

    const std::vector<std::string> lines = RenderersLines(log);
    std::size_t logged = 0;
    for (const std::string& line : lines) logged += line.size();
    EXPECT_LE(logged, 64U << 10);
    EXPECT_GT(logged, 60U << 10);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], R"(page renderer: \x1b[2J\x1b[31mred\x1b[0m)");
    EXPECT_EQ(lines[1], "page renderer: 00:00:00.000 [error] the launcher is broken");
    EXPECT_THAT(lines, Each(Not(HasSubstr("\x1b"))));
    EXPECT_THAT(
        log.Lines(Log::Level::Warning),
        ElementsAre(ContainsRegex("the page renderer wrote [0-9]{6} bytes more to its log than a page may")));
}

/// The launcher's standard error as a terminal is: it may be read too, and holds what the player typed.
struct TypedIntoStandardError {
    TypedIntoStandardError() {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        EXPECT_EQ(dup2(ends[0], STDERR_FILENO), STDERR_FILENO);
        EXPECT_EQ(write(ends[1], typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    }
    ~TypedIntoStandardError() {
        dup2(saved, STDERR_FILENO);
        for (const int end : {saved, ends[0], ends[1]}) close(end);
    }

    /// What the launcher can still read of it.
    std::string Left() const {
        char bytes[64];
        const ssize_t got = recv(ends[0], bytes, sizeof bytes, MSG_DONTWAIT);
        return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : "";
    }

    static constexpr char typed[] = "quit\n";
    int saved = dup(STDERR_FILENO);
    int ends[2] = {-1, -1};
};

TEST_F(PageRendererTest, ItReadsNoneOfItsStandardStreams) {
    const TypedIntoStandardError terminal;
    // Each page's renderer is started for it, the first one's aside, and so after the terminal. The kernel
    // takes a descriptor's lower 32 bits: 2^32 is descriptor 0.
    for (const std::uint64_t stream : {0ULL, 1ULL, 2ULL, 1ULL << 32, (1ULL << 32) + 2}) {
        log.Clear();
        EXPECT_EQ(Load(fmt::format("<!--renderer:readfd {}-->news", stream)), WebView::State::Failed)
            << stream;
        EXPECT_THAT(log.Lines(Log::Level::Warning),
                    ElementsAre(HasSubstr("ended by signal 31 (Bad system call)")))
            << stream;
    }
    EXPECT_EQ(terminal.Left(), TypedIntoStandardError::typed);
}

TEST_F(PageRendererTest, EachRequestHasItsOwnProcessorTime) {
    // Each layout of this page spins for 3 s of the processor's time, more than an answer's usual limit, and
    // less than the test's.
    WebView& slow = NewView();
    pages["/a.css"] = "p { margin: 0 }";
    // Asked for its style sheet, and then painted: two requests, past 5 s together.
    EXPECT_EQ(Load(slow, R"(<!--renderer:slow--><link rel="stylesheet" href="a.css"><p>news</p>)"),
              WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(PageRendererTest, WithoutLandlockItOpensNoFileAndPaintsWithTheFacesOfItsWarmUp) {
    // The view's first renderer was started with Landlock, where the kernel has it.
    const std::string bold = "<p><b><i>Party 全新 かな 한글</i></b></p>";
    ASSERT_EQ(Load(std::string(sampleNotice) + bold), WebView::State::Loaded);
    const Picture confined = RenderScreen();
    ASSERT_EQ(Load(ReplaceAll(sampleNotice, "全新的中文界面", "")), WebView::State::Loaded);
    ASSERT_NE(RenderScreen(), confined) << "the Chinese line painted nothing";

    WebView* unconfined = &NewViewWithout(Hidden::landlock);
    log.Clear();
    EXPECT_EQ(Load(*unconfined, std::string(sampleNotice) + bold), WebView::State::Loaded);
    EXPECT_EQ(RenderScreen(), confined);
    EXPECT_THAT(RenderersLines(log),
                ElementsAre(HasSubstr(
                    "[warning] the page renderer opens no more files: the kernel has no Landlock")));

    const fs::path secret = WriteFile(dataFolder / "secret.txt", "secret");
    unconfined = &NewViewWithout(Hidden::landlock);
    EXPECT_EQ(Load(*unconfined, fmt::format("<!--renderer:read {}-->news", secret.string())),
              WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(PageRendererTest, ItRunsInRoomsOfItsOwnWithARootThatHoldsOnlyItsFontsReadOnly) {
    pages["/hang"] = "<!--renderer:hang-->news";
    view.Load(server.Url("/hang"));
    ASSERT_TRUE(StepUntil([&] { return view.RendererId() != 0; }));
    const pid_t renderer = view.RendererId();
    std::string status;
    ASSERT_TRUE(Eventually([&] {
        status = ReadAll(fmt::format("/proc/{}/status", renderer));
        return status.find("Seccomp:\t2") != status.npos;
    })) << status;
    // Outside, it is nobody when the launcher is root, else the launcher's own user; and it is limited to a
    // few threads more than it has.
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    EXPECT_THAT(status, HasSubstr(fmt::format("Uid:\t{0}\t{0}\t{0}\t{0}\n", user)));
    EXPECT_THAT(status, ContainsRegex("Groups:\t *\n"));
    EXPECT_THAT(ReadAll(fmt::format("/proc/{}/limits", renderer)),
                ContainsRegex("Max processes +[0-9]{2} +[0-9]{2} "));
    if (geteuid() != 0) {
        view.Owner().Destroy();
        Step();
        // Run again as a user by a test of root's, which goes on to look into it: that run passes here.
        if (std::getenv("ORVI_TEST_AS_A_USER")) return;
        GTEST_SKIP() << "only root may look into a process that is not dumpable";
    }
    const std::optional<int> asAUser = AgainAsAUser();
    EXPECT_EQ(asAUser.value_or(0), 0) << "run by a user";
    for (const char* kind : {"user", "pid", "net", "mnt"}) {
        EXPECT_THAT(NamespaceOf(renderer, kind), Not(""));
        EXPECT_NE(NamespaceOf(renderer, kind), NamespaceOf(getpid(), kind)) << kind;
    }

    // Its mounts: a root of its own, and the font folders bound in it, each read-only.
    const std::vector<fs::path> readable = FontFolders();
    const std::map<std::string, bool> mounts = MountsOf(renderer);
    ASSERT_TRUE(mounts.contains("/"));
    for (const auto& [point, readOnly] : mounts) {
        EXPECT_TRUE(readOnly) << point;
        if (point != "/") {
            EXPECT_TRUE(std::ranges::any_of(readable, [&](const fs::path& folder) {
                return Beneath(point, folder);
            })) << point;
        }
    }
    // Nothing else is there, the player's data least of all, and nothing can be made there.
    const fs::path root = fmt::format("/proc/{}/root", renderer);
    const fs::path kept = WriteFile(dataFolder / "preferences.json", "{}");
    EXPECT_FALSE(fs::exists(root / kept.relative_path()));
    EXPECT_FALSE(fs::exists(root / "home"));
    EXPECT_EQ(open((root / "made").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), -1);
    EXPECT_EQ(errno, EROFS);
    if (fs::exists("/etc/localtime")) {
        EXPECT_TRUE(fs::exists(root / "etc/localtime"));
        EXPECT_EQ(ReadAll(root / "etc/localtime"), ReadAll("/etc/localtime"));
    }
    view.Owner().Destroy();
    Step();
}

TEST_F(PageRendererTest, AFileOutsideItsFontFoldersHasNoSizeForIt) {
    const fs::path secret = WriteFile(dataFolder / "secret.txt", "secret");
    const auto shown = [&](WebView& shownIn, const fs::path& path) {
        EXPECT_EQ(Load(shownIn, fmt::format("<!--renderer:stat {}-->", path.string())),
                  WebView::State::Loaded);
        return VisibleTexts();
    };
    // What it reads is there, with its size.
    if (fs::exists("/etc/localtime")) {
        EXPECT_THAT(shown(NewView(), "/etc/localtime"), ElementsAre(ContainsRegex("^stat: size [1-9]")));
    }
    EXPECT_THAT(shown(NewView(), secret), ElementsAre("stat: No such file or directory"));
    EXPECT_THAT(shown(NewViewWithout(Hidden::landlock), secret),
                ElementsAre("stat: No such file or directory"));
    EXPECT_THAT(shown(NewView(), "/proc/1/status"), ElementsAre("stat: No such file or directory"));
}

TEST_F(PageRendererTest, APageWhoseCharactersOnlyAnotherFaceHasHasThatFaceOpened) {
    // The replacement character, a mathematical letter and Thai: none of them in the faces of the warm-up.
    log.Clear();
    EXPECT_EQ(Load("<p>\xef\xbf\xbd \xf0\x9d\x90\x80 \xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2</p>"),
              WebView::State::Loaded);
    EXPECT_THAT(RenderersLines(log), Each(Not(HasSubstr("failed to create cairo scaled font"))));
}

TEST_F(PageRendererTest, ItStartsAtMostSixteenThreadsAfterItsWallAndTheLauncherGoesOn) {
    EXPECT_EQ(Load("<!--renderer:threads 5000-->"), WebView::State::Loaded);
    const int started = ThreadsStarted(VisibleTexts());
    EXPECT_GE(started, 1);
    EXPECT_LE(started, 16);
    // The launcher starts threads of its own, and another renderer for the next page.
    std::thread([] {}).join();
    EXPECT_EQ(Load(NewView(), "<p>news</p>"), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    const std::optional<int> asAUser = AgainAsAUser();
    EXPECT_EQ(asAUser.value_or(0), 0) << "run by a user";
}

TEST_F(PageRendererTest, WhereTheKernelRefusesItsRoomsItStartsWithoutThemAndStillBoundsItsThreads) {
    log.Clear();
    WebView& plain = NewViewWithout(Hidden::namespaces);
    EXPECT_EQ(Load(plain, "<!--renderer:threads 5000-->"), WebView::State::Loaded);
    EXPECT_THAT(
        log.Lines(Log::Level::Warning),
        ElementsAre(HasSubstr("the page renderer starts without rooms of its own: the kernel gives it no "
                              "namespaces of its own (Operation not permitted)")));
    // 16 beyond the tasks that its user had at its wall, which other processes of that user share: nobody's,
    // when the launcher is root.
    // Shown, but perhaps none, where other processes of that user took the room meanwhile.
    const int started = ThreadsStarted(VisibleTexts());
    EXPECT_GE(started, 0);
    EXPECT_LE(started, 16 + 256);
    std::thread([] {}).join();
    EXPECT_EQ(Load(NewView(), "<p>news</p>"), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));

    // What is lost there: the size of a file that its user may reach, which only a root of its own hides. Run
    // by root, it is nobody, who may not look into the player's folders.
    const fs::path secret = WriteFile(dataFolder / "secret.txt", "secret");
    EXPECT_EQ(
        Load(NewViewWithout(Hidden::namespaces), fmt::format("<!--renderer:stat {}-->", secret.string())),
        WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre(geteuid() == 0 ? "stat: Permission denied" : "stat: size 6"));
    const std::optional<int> asAUser = AgainAsAUser();
    EXPECT_EQ(asAUser.value_or(0), 0) << "run by a user";
}
}  // namespace
