/*
 * Downloads an update package through the Java bridge from a local HTTP server that can be held
 * halfway. The tests watch the "updates" folder while frames run: a package may appear there only
 * when complete, and a failure or an early quit must leave the earlier state.
 */
#include <atomic>

#include "platform/device/java_bridge.h"
#include "platform/device/java_classes.h"
#include "support/desktop_services_fixture.h"
#include "support/http_test_server.h"

using namespace Platform;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

struct PackageServer {
    // Set by the test and read on the server's side, hence atomic. It is declared before the
    // server so that it outlives the handlers that read it.
    std::atomic<bool> mayFinish = true;
    Testing::HttpTestServer server{[this](httplib::Server& routes) {
        routes.Get("/missing", [](const auto&, auto& response) { response.status = 404; });
        routes.Get("/empty", [](const auto&, auto& response) { response.status = 204; });
        routes.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const bool breaksOff = request.path == "/cut";
            // Eleven bytes are announced, and four are sent before the wait. For "/cut" the
            // provider then returns false, so the client sees a body shorter than promised.
            response.set_content_provider(11, "application/octet-stream", [=, this](auto, auto, auto& sink) {
                sink.write("new ", 4);
                return !breaksOff && Testing::Eventually([&] { return mayFinish.load(); }) &&
                       sink.write("package", 7);
            });
        });
    }};
};

// The server is the first base, so it is destroyed last and is still there when the engine shuts
// down a running download.
struct PackageDownloadTest : PackageServer, Testing::DesktopServicesTest {
    static std::string Start(const std::string& url) {
        auto& java = GetServices().Get<JavaBridge>();
        return java.InstanceOf(JavaClass::adapter)
            ->Call<std::string>("StartUpdateApk", {java.CurrentActivity(), url});
    }
    bool AwaitEnd() {
        // The message begins alike for success and failure, so this waits for either.
        return StepUntil([&] { return log.Contains("The new application package"); });
    }
    std::vector<fs::path> Files() const { return {fs::directory_iterator(package.parent_path()), {}}; }

    const fs::path package = dataFolder / "updates/update.apk";
};

TEST_F(PackageDownloadTest, ThePackageAppearsWholeUnderItsOwnNameWhileFramesRun) {
    // This leftover must go when a download starts: the check for four bytes looks at the first
    // file in the folder, and the last check allows the package alone.
    Testing::WriteFile(dataFolder / "updates/.1-0.tmp", "left by a run that was killed");
    mayFinish = false;
    // Decoded, the last part of this address would climb out of the folder to the preferences. The
    // package's name must not come from the address.
    EXPECT_EQ(Start(server.Url("/a/..%2F..%2Fpreferences.json")), "started");
    EXPECT_EQ(Start(server.Url("/other.apk")), "busy");
    ASSERT_TRUE(StepUntil([&] { return fs::file_size(Files().at(0)) == 4; }));
    EXPECT_FALSE(fs::exists(package));

    mayFinish = true;
    ASSERT_TRUE(AwaitEnd());
    EXPECT_EQ(ReadFileText(package), "new package");
    EXPECT_THAT(Files(), ElementsAre(package));
}

TEST_F(PackageDownloadTest, AFailureIsAWarningAndKeepsTheEarlierPackage) {
    Testing::WriteFile(package, "old");
    for (const std::string& url : {server.Url("/missing"), server.Url("/empty"), server.Url("/cut"),
                                   std::string("file:///etc/passwd"), std::string()}) {
        log.Clear();
        // Trouble on the server shows only later, so those calls still say "started"; an address
        // that is not HTTP is refused at once.
        EXPECT_EQ(Start(url), url.starts_with("http") ? "started" : "failed");
        ASSERT_TRUE(AwaitEnd());
        EXPECT_EQ(log.Lines(Log::Level::Warning).size(), 1) << url;
        EXPECT_EQ(ReadFileText(package), "old");
    }

    fs::remove_all(package.parent_path());
    Testing::WriteFile(package.parent_path(), "in the way");
    EXPECT_EQ(Start(server.Url("/game.apk")), "failed");
}

TEST_F(PackageDownloadTest, QuittingMidwayLeavesNothingBehind) {
    mayFinish = false;
    Start(server.Url("/game.apk"));
    ASSERT_TRUE(StepUntil([&] { return fs::file_size(Files().at(0)) == 4; }));
    // The server is still holding the rest back here, so the engine must abandon the download
    // instead of waiting for it.
    NextRun();
    mayFinish = true;
    EXPECT_THAT(Files(), testing::IsEmpty());
}

}  // namespace
