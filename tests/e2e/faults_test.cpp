// The launcher against kills, an unreliable server and a damaged device. ORVI_SEEDS says how many seeds
// the seeded tests run; scripts/soak runs a hundred.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "e2e/launcher_fixture.h"
#include "platform/core/text.h"

using namespace Platform;
using namespace testing;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

int SeedCount() {
    const char* const wanted = std::getenv("ORVI_SEEDS");
    return ParseInteger<int>(wanted ? wanted : "").value_or(3);
}

struct SeededFaultTest : Testing::LauncherFixture, WithParamInterface<int> {};

TEST_P(SeededFaultTest, AfterAKillAtAnyMomentTheNextLaunchReachesTheNewBuild) {
    // The moment is the start of the answer to one of the update's first 39 requests, plus a little. The
    // 40th is the last, so the kill falls inside the update however fast the machine is.
    std::mt19937 random(GetParam());
    const auto requests = static_cast<std::ptrdiff_t>(1 + random() % 39);
    const std::chrono::microseconds extra(random() % 20'000);
    StartServer({"--bandwidth", "8000"});
    StartLauncher();
    ASSERT_TRUE(Testing::Eventually(
        [&] { return std::ranges::count(server->Output(), '\n') > requests || launcher->ExitStatus(); }));
    std::this_thread::sleep_for(extra);
    launcher->Signal(SIGKILL);
    RecordProperty("killed", launcher->Wait() == 128 + SIGKILL);

    StartLauncher();
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_P(SeededFaultTest, AServerThatFailsAFifthOfItsRequestsNeverStrandsThePlayer) {
    StartServer({"--fail-rate", "0.2", "--seed", std::to_string(GetParam())});
    StartLauncher();
    EXPECT_TRUE(ReachesBuildByRetrying(2));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededFaultTest, Range(1, SeedCount() + 1));

struct DeviceFaultTest : Testing::LauncherFixture {
    DeviceFaultTest() { StartServer(); }

    /// Root may write anywhere, unless it gives that right up.
    static Words WithoutPrivileges() {
        return geteuid() == 0 ? Words{"setpriv", "--bounding-set", "-dac_override"} : Words{};
    }
};

TEST_F(DeviceFaultTest, AFullDiskIsReportedAndARetryCompletesOnceThereIsRoom) {
    // A limit on file size fails a write half-way as a full disk does, and needs no privileges.
    StartLauncher({}, {"prlimit", "--fsize=1000000:unlimited"});
    ASSERT_TRUE(Shows("[RETRY]"));
    EXPECT_THAT(launcher->Errors(), HasSubstr("File too large"));

    ASSERT_EQ(
        Testing::Process({"prlimit", "--fsize=unlimited", "--pid", std::to_string(launcher->Id())}).Wait(),
        0);
    Click("RETRY");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(DeviceFaultTest, AReadOnlyDataFolderIsReportedAndARetryCompletesOnceItIsWritable) {
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    StartLauncher({}, WithoutPrivileges());
    ASSERT_TRUE(Shows("[RETRY]"));
    EXPECT_THAT(launcher->Errors(), HasSubstr("Permission denied"));

    fs::permissions(data, fs::perms::owner_all);
    Click("RETRY");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(DeviceFaultTest, DamageToEveryFileOfTheDataFolderIsRepaired) {
    StartLauncher();
    ASSERT_TRUE(ReachesBuild(2));
    const auto flipAByte = [](std::string& content) {
        if (!content.empty()) content[content.size() / 2] ^= 0x40;
    };
    const auto cutShort = [](std::string& content) { content.resize(content.size() / 2); };
    for (const auto damage : {+flipAByte, +cutShort}) {
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            if (!entry.is_regular_file()) continue;
            std::string content = ReadFileText(entry);
            damage(content);
            WriteFile(entry, content);
        }
        StartLauncher();
        EXPECT_TRUE(ReachesBuildByRetrying(2));
    }
    EXPECT_THAT(launcher->Errors(), HasSubstr("The preferences are damaged"));
}

TEST_F(DeviceFaultTest, ATamperedModuleIsNeverRun) {
    // Build 1's module is sound code, so only the digest can tell that it is not the one that was signed.
    const fs::path served = demo.cdn / demo.ContentName(demo.gameModule);
    std::string forged = ReadFileText(ORVI_BUILD_DIR "/lib/sample-game-1.so");
    forged.resize(fs::file_size(served));
    WriteFile(served, forged);
    StartLauncher();
    ASSERT_TRUE(Shows("[RETRY]"));
    Click("NO");
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_THAT(launcher->Errors(), Not(AnyOf(HasSubstr("step[LoadDll]"), HasSubstr("GameClient ready"))));
}

}  // namespace
