// The real launcher and the real development server, as processes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/demo.h"
#include "support/test_engine.h"

namespace Testing {

struct LauncherFixture : testing::Test {
    using Words = std::vector<std::string>;

    void StartServer(const Words& flags = {});
    /// Without a display. `wrapper` is a command that runs it, such as prlimit.
    void StartLauncher(const Words& flags = {}, const Words& wrapper = {});

    /// The server fails that kind of request until it is mended.
    void Break(const std::string& kind) const { WriteFile(switches / kind, ""); }
    void Mend(const std::string& kind) const { std::filesystem::remove(switches / kind); }

    /// The launcher's latest whole "screen:" line, without its newline.
    std::string Screen() const;
    [[nodiscard]] bool Shows(std::string_view text) const;
    void Click(const std::string& button) const { launcher->WriteInput("click " + button + "\n"); }
    /// Waits for the launcher to end; it must have handed over to that build and left with status 0.
    testing::AssertionResult ReachesBuild(int build);
    /// The same, pressing RETRY whenever it is offered.
    testing::AssertionResult ReachesBuildByRetrying(int build);

    /// How many content files the server has been asked for.
    int ContentRequests() const;

    Demo demo;
    TempDir switches;
    std::filesystem::path data = demo.folder / "data";
    std::optional<Process> server;
    std::optional<Process> launcher;
};

}  // namespace Testing
