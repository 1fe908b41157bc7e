// Where the notice of a new application may come from: what the version service that names it may reach. The
// services stand in a network of their own on a public address, joined to the launcher's as the internet
// would be; the player's machine serves on loopback.

#include <atomic>

#include "launch/flow/launch_fixture.h"
#include "support/own_network.h"

using namespace Platform;
using namespace testing;

namespace {

constexpr const char* publicAddress = "1.2.3.7";

/// A launch whose services stand in the far network, made in the child of `InNetworkOfItsOwn`.
struct FarLaunch : Testing::LaunchFixture {
    FarLaunch() : LaunchFixture(publicAddress, Testing::InFarNetwork) {}
    void TestBody() override {}
};

TEST(NoticeReachTest, ANoticeNamedFromThePublicAddressGetsNothingFromLoopbackAndTheLaunchGoesOn) {
    struct Case {
        const char* what;
        /// The notice's address, given the loopback server's and the far one's.
        std::string (*notice)(const std::string& near, const std::string& far);
        bool shown;
    };
    const Case cases[] = {
        {"on loopback", [](const std::string& near, const std::string&) { return near + "/notice"; }, false},
        {"redirected there",
         [](const std::string& near, const std::string& far) { return far + "/hop?to=" + near + "/notice"; },
         false},
        {"on the public address", [](const std::string&, const std::string& far) { return far + "/notice"; },
         true},
    };
    const int status = Testing::InNetworkOfItsOwn(
        [&] {
            std::atomic<int> asked = 0;
            const Testing::HttpTestServer player([&](httplib::Server& routes) {
                routes.Get("/notice", [&](const httplib::Request&, httplib::Response& response) {
                    ++asked;
                    response.set_content("<p>the player's own page</p>", "text/html");
                });
            });
            const Testing::HttpTestServer outside(
                [](httplib::Server& routes) {
                    routes.Get("/hop", [](const httplib::Request& request, httplib::Response& response) {
                        response.set_redirect(request.get_param_value("to"));
                    });
                    routes.Get("/notice", [](const httplib::Request&, httplib::Response& response) {
                        response.set_content("<p>What is new</p>", "text/html");
                    });
                },
                Testing::HttpTestServer::Security::Plain, publicAddress, Testing::InFarNetwork);

            for (const Case& test : cases) {
                SCOPED_TRACE(test.what);
                FarLaunch launch;
                launch.server.AnswerVersion({{"client_version_code", 20'000'000},
                                             {"notice_title", "News"},
                                             {"notice_url", test.notice(player.Url(), outside.Url())}});
                launch.Launch();
                ASSERT_TRUE(launch.Shows("News"));
                if (test.shown) {
                    EXPECT_TRUE(launch.Shows("What is new"));
                } else {
                    EXPECT_TRUE(launch.Logs("127.0.0.1 lies further inside the player's networks"));
                }
                EXPECT_TRUE(launch.Clicks("closeBtn") && launch.ReachesBuild(2));
            }
            EXPECT_EQ(asked, 0);
        },
        {.nearEnd = {"1.2.3.9/24"}, .farEnd = {"1.2.3.7/24"}});
    if (status == 77) GTEST_SKIP() << "no two networks of the test's own can be made here";
    EXPECT_EQ(status, 0);
}

}  // namespace
