// The scripts that install packages and build, in a copy of the repository's, with stand-ins for sudo, the
// package tools and the build.

#include <gmock/gmock.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace testing;
using Testing::Process;
namespace fs = std::filesystem;

namespace {

void WriteProgram(const fs::path& path, const std::string& text) {
    Testing::WriteFile(path, text);
    fs::permissions(path, fs::perms::owner_all);
}

/// A machine that lacks one package, as a user sees it, and what scripts/install-packages does there.
struct Machine {
    std::string name;
    bool root;         // with SUDO_USER=bob, as under sudo
    std::string sudo;  // the stand-in's answers, as cases of the shell; none: no sudo
    int status;
    std::string errors;
    std::string asked;  // of sudo and apt-get, in order
};

void PrintTo(const Machine& machine, std::ostream* out) {
    *out << machine.name;
}

struct InstallPackagesTest : TestWithParam<Machine> {
    InstallPackagesTest() {
        fs::create_directories(tree / "scripts");
        for (const char* script : {"install-packages", "refuse-sudo"}) {
            fs::copy_file(fs::path(ORVI_SOURCE_DIR "/scripts") / script, tree / "scripts" / script);
        }
        Testing::WriteFile(tree / "packages.txt", "run    hello\n");
        // The only programs on the PATH: the few real ones that the scripts use, and the stand-ins.
        fs::create_directory(tools);
        for (const char* real : {"bash", "env", "awk", "dirname", "id"}) {
            fs::create_symlink(fs::path("/usr/bin") / real, tools / real);
        }
        WriteProgram(tools / "dpkg-query", "#!/bin/sh\necho not-installed\n");
        WriteProgram(tools / "apt-get", "#!/bin/sh\necho \"apt-get $*\" >>\"$LOG\"\n");
        WriteProgram(tools / "stat", "#!/bin/sh\necho 1000\n");  // the tree's owner, who isn't root
    }

    /// Runs scripts/install-packages as root or as a user, whoever runs the tests.
    Process Install(bool root) const {
        std::vector<std::string> command;
        if (root && geteuid() != 0) command = {"unshare", "--map-root-user"};
        if (!root && geteuid() == 0)
            command = {"unshare", "--user"};  // as nobody, who still reads root's tree
        command.insert(command.end(), {"bash", tree / "scripts/install-packages", "run"});
        return Process(command, {"PATH=" + tools.string(), "LOG=" + log.string(),
                                 root ? "SUDO_USER=bob" : "SUDO_USER="});
    }

    Testing::TempDir folder;
    fs::path tree = folder / "tree";
    fs::path tools = folder / "tools";
    fs::path log = folder / "log";
};

const std::string noPassword = R"("-n true") exit 0 ;;)";
const std::string passwordRequired = R"("-n true") echo "sudo: a password is required" >&2; exit 1 ;;
"-n -v") echo "sudo: a password is required" >&2; exit 1 ;;
)";
const std::string refused =
    "Missing packages: hello. {}: install them as root, with \"apt-get install "
    "--no-install-recommends hello\", or run this again as root, or as a user who may "
    "use sudo.\n";
const std::string installing =
    "sudo apt-get update\napt-get update\nsudo env DEBIAN_FRONTEND=noninteractive "
    "apt-get install --yes --no-install-recommends hello\napt-get install --yes "
    "--no-install-recommends hello\n";

TEST_P(InstallPackagesTest, InstallsOnlyWhereSudoMayBeUsedAndOtherwiseSaysWhatToDo) {
    if (Process probe({"unshare", "--user", "true"}); probe.Wait() != 0) {
        GTEST_SKIP() << "this system gives a test no user namespace";
    }
    const Machine& machine = GetParam();
    if (!machine.sudo.empty()) {
        WriteProgram(tools / "sudo", "#!/bin/bash\necho \"sudo $*\" >>\"$LOG\"\ncase \"$*\" in\n" +
                                         machine.sudo + "\nesac\nexec \"$@\"\n");
    }
    Process install = Install(machine.root);
    EXPECT_EQ(install.Wait(), machine.status);
    // The user's name, which the user namespace of a test run as root makes nobody's.
    const passwd* user = getpwuid(geteuid() == 0 ? 65534 : geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(install.Errors(), ReplaceAll(machine.errors, "NAME", user->pw_name));
    EXPECT_EQ(fs::exists(log) ? ReadFileText(log) : "", machine.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, InstallPackagesTest,
    Values(Machine{"UnderSudoInOnesOwnTree", true, noPassword, 1,
                   "Run this as bob, without sudo in front: it asks for sudo itself when it must install "
                   "packages, and build/ stays yours.\n",
                   ""},
           Machine{"WithoutSudo", false, "", 1, fmt::format(fmt::runtime(refused), "sudo is not installed"),
                   ""},
           Machine{"MayUseSudoWithoutAPassword", false, noPassword, 0, "Installing: hello\n",
                   "sudo -n true\n" + installing},
           // Told at once, rather than asked for a password in vain.
           Machine{"MayNotUseSudo", false,
                   R"("-n true") echo "sudo: a password is required" >&2; exit 1 ;;
"-n -v") echo "Sorry, user $(id -un) may not run sudo on vm." >&2; exit 1 ;;)",
                   1, fmt::format(fmt::runtime(refused), "NAME may not use sudo here"),
                   "sudo -n true\nsudo -n -v\n"},
           Machine{"MustGiveAPassword", false, passwordRequired + "-v) exit 0 ;;", 0, "Installing: hello\n",
                   "sudo -n true\nsudo -n -v\nsudo -v\n" + installing},
           Machine{"GivesAWrongPassword", false,
                   passwordRequired + R"(-v) echo "sudo: 3 incorrect password attempts" >&2; exit 1 ;;)", 1,
                   "Installing: hello\nsudo: 3 incorrect password attempts\n" +
                       fmt::format(fmt::runtime(refused), "sudo did not let NAME in"),
                   "sudo -n true\nsudo -n -v\nsudo -v\n"}),
    [](const auto& info) { return info.param.name; });
// A signal to ./run or ./test in the middle of a build returns only once the build has ended, compilers
// included: until then they hold the tree's locks, and a new ./run would wait for them.
TEST(BuildStepsTest, ASignalReturnsOnlyOnceTheCompilersHaveEnded) {
    for (const std::vector<std::string>& script : {std::vector<std::string>{"run", "--prepare"}, {"test"}}) {
        const Testing::TempDir folder;
        fs::copy_file(fs::path(ORVI_SOURCE_DIR) / script[0], folder / script[0]);
        fs::create_directory(folder / "scripts");
        fs::copy_file(ORVI_SOURCE_DIR "/scripts/wait-session", folder / "scripts/wait-session");
        for (const char* step : {"install-packages", "make-demo", "run-tests"}) {
            WriteProgram(folder / "scripts" / step, "#!/bin/sh\n");
        }
        // As ninja does, the build runs its compiler in a process group of its own, and passes the signal on
        // without waiting for it; the compiler takes a moment to end.
        WriteProgram(folder / "scripts/build", R"(#!/usr/bin/env bash
trap 'kill -- -$compiler; exit 143' TERM
set -m
bash -c 'trap "sleep 0.5; touch \"$0.ended\"; exit 143" TERM; touch "$0.started"; sleep 20 & wait' "$0" &
compiler=$!
touch "$0.running"
wait
)");
        std::vector<std::string> command{"bash", folder / script[0]};
        command.insert(command.end(), script.begin() + 1, script.end());
        Process steps(command);
        ASSERT_TRUE(Testing::Eventually([&] {
            return fs::exists(folder / "scripts/build.running") &&
                   fs::exists(folder / "scripts/build.started");
        })) << script[0];
        steps.Signal(SIGTERM);
        EXPECT_EQ(steps.Wait(), 143) << script[0];
        EXPECT_TRUE(fs::exists(folder / "scripts/build.ended")) << script[0];
    }
}

}  // namespace
