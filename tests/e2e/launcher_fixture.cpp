/*
 * Runs the development server and the launcher as child processes and judges them by what they
 * print and how they exit. A test starts the server first, since StartServer returns only once it
 * listens, and then the launcher, which the other methods read through `launcher`. The screen
 * comes from standard output and the build reached from standard error, polled or read after the
 * exit because the launcher writes while the test runs.
 */
#include "e2e/launcher_fixture.h"

#include "platform/core/text.h"

using namespace Platform;

namespace Testing {

void LauncherFixture::StartServer(const Words& flags) {
    Words command{ProgramPath("orvi-devserver"),
                  "--app",
                  demo.app,
                  "--cdn",
                  demo.cdn,
                  "--free-ports",
                  "--point",
                  demo.app,
                  "--fail-while",
                  switches.Path()};
    command.insert(command.end(), flags.begin(), flags.end());
    server.emplace(command);
    // Without this wait the launcher could send its first requests before the server listens.
    if (!Eventually([&] { return server->Output().starts_with("listening"); }))
        throw std::runtime_error("no server");
}

void LauncherFixture::StartLauncher(const Words& flags, const Words& wrapper) {
    Words command = wrapper;
    // The wrapper's words come first, so that it runs the launcher as its own command: prlimit and
    // its options, then orvi-launcher and its flags.
    command.insert(command.end(), {ProgramPath("orvi-launcher"), "--app", demo.app, "--data", data,
                                   "--headless", "--memory-mb", "4096"});
    command.insert(command.end(), flags.begin(), flags.end());
    // An earlier launcher's Process is destroyed here, while `data` stays, so a second launch
    // starts from what the first one left on disk.
    launcher.emplace(command);
}

std::string LauncherFixture::Screen() const {
    const std::string output = launcher->Output();
    std::string_view latest;
    for (const std::string_view line : Split(output, '\n')) {
        // Each match replaces the one before, so the last screen wins; with none yet, the result
        // is empty.
        if (line.starts_with("screen: ")) latest = line;
    }
    return std::string(latest);
}

bool LauncherFixture::Shows(std::string_view text) const {
    return Eventually([&] { return Screen().find(text) != std::string::npos; });
}

testing::AssertionResult LauncherFixture::ReachesBuild(int build) {
    const auto status = launcher->Wait();
    if (status != 0) return testing::AssertionFailure() << "exit status " << testing::PrintToString(status);
    // The newline in the searched text keeps build 2 from matching a line that ends in build=20.
    if (launcher->Errors().find(fmt::format("GameClient ready build={}\n", build)) == std::string::npos) {
        return testing::AssertionFailure() << "build " << build << " did not start";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult LauncherFixture::ReachesBuildByRetrying(int build) {
    // A failure may follow a retry so quickly that the screen never changes, so a player presses again.
    constexpr int patience = 200;
    for (int presses = 0; presses < patience && !launcher->ExitStatus(); ++presses) {
        // Each turn waits at least 200 ms, so that the launcher can act on the last press before a
        // [RETRY] still on the screen counts as a new offer.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        const bool offered = Eventually([&] {
            return launcher->ExitStatus() ||
                   (std::chrono::steady_clock::now() > next && Screen().find("[RETRY]") != std::string::npos);
        });
        if (!offered) return testing::AssertionFailure() << "stuck at " << Screen();
        Click("RETRY");
    }
    return ReachesBuild(build);
}

int LauncherFixture::ContentRequests() const {
    // Names with a dot are left out: "/cdn/DefaultPackage-3.manifest" is not counted. The status
    // is not looked at, so failed requests count too.
    const auto isContent = [](std::string_view line) {
        return line.find("/cdn/") != std::string::npos && line.find('.') == std::string::npos;
    };
    const std::string log = server->Output();
    return static_cast<int>(std::ranges::count_if(Split(log, '\n'), isContent));
}

}  // namespace Testing
