// What a page's files may come from, in a network of the test's own joined to another one, which holds a
// public address, as the internet would: a page from there reaches nothing of this machine, directly, by a
// redirect, from the view's cache or at the machine's own public addresses, while a page on loopback reaches
// both.

#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ui/page_renderer.h"
#include "support/http_test_server.h"
#include "support/own_network.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace Testing;

namespace {

// Addresses that the internet reaches: inside the test's own networks they lead nowhere else. The machine's
// own lie on the same link as the far network's.
constexpr const char* publicAddress = "1.2.3.7";
const Testing::OwnNetwork twoNetworks{.nearEnd = {"1.2.3.9/24", "2a01::9/64"},
                                      .farEnd = {"1.2.3.7/24", "2a01::7/64"}};

/// Serves on `host` what it is given, and redirects "/hop…" to the address after "?to=". Counts the
/// requests by path.
class CountingServer {
public:
    explicit CountingServer(const char* host) : m_host(host) {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard lock(m_mutex);
            ++m_asked[request.path];
            if (request.path.starts_with("/hop")) return response.set_redirect(request.get_param_value("to"));
            const auto file = m_files.find(request.path);
            response.status = file == m_files.end() ? 404 : 200;
            if (file != m_files.end()) response.body = file->second;
        });
        m_port = m_server.bind_to_any_port(host);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        EXPECT_TRUE(Eventually([this] { return m_server.is_running(); }));
    }
    ~CountingServer() {
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const {
        return fmt::format("http://{}:{}{}", m_host, m_port, path);
    }
    int Port() const { return m_port; }
    void Serve(const std::string& path, std::string body) {
        const std::lock_guard lock(m_mutex);
        m_files[path] = std::move(body);
    }
    int Asked(const std::string& path) {
        const std::lock_guard lock(m_mutex);
        return m_asked[path];
    }

private:
    std::string m_host;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, int> m_asked;
};

TEST(PageReachTest, APageOnAPublicAddressGetsNoFileFromLoopbackWhileAPageOnLoopbackDoes) {
    const int status = InNetworkOfItsOwn(
        [] {
            CountingServer near("127.0.0.1");
            std::optional<CountingServer> farAway;
            InFarNetwork([&] { farAway.emplace(publicAddress); });
            CountingServer& far = *farAway;
            const std::string direct = near.Url("/direct.png"),
                              hop = far.Url("/hop.png?to=" + near.Url("/landing.png"));
            const std::string outside = far.Url("/far.png");
            const std::string page =
                fmt::format(R"(<p>news</p><img src="{}"><img src="{}"><img src="{}">)", direct, hop, outside);
            for (CountingServer* const server : {&near, &far}) {
                server->Serve("/page", page);
                server->Serve("/direct.png", "near");
                server->Serve("/landing.png", "near");
                server->Serve("/far.png", "far");
            }

            TestEngine engine;
            const auto load = [&](const std::string& url, PageRenderer::Files cache) {
                PageRenderer renderer;
                const auto loading =
                    renderer.Load({.url = url, .files = std::move(cache), .viewSize = {400, 200}});
                EXPECT_TRUE(engine.Await(loading));
                EXPECT_TRUE(loading->Succeeded()) << loading->Error();
                return loading->files;
            };
            const auto holds = [](const PageRenderer::Files& files, const std::string& url) {
                const auto file = files.find(url);
                return file != files.end() && file->second && file->second->size > 0;
            };

            const PageRenderer::Files onLoopback = load(near.Url("/page"), {});
            EXPECT_TRUE(holds(onLoopback, direct));
            EXPECT_TRUE(holds(onLoopback, hop));
            EXPECT_TRUE(holds(onLoopback, outside));
            EXPECT_EQ(near.Asked("/direct.png"), 1);
            EXPECT_EQ(near.Asked("/landing.png"), 1);

            // Fetched, and then with the files that the page on loopback left in the view's cache.
            PageRenderer::Files cached = onLoopback;
            cached.erase(near.Url("/page"));
            for (PageRenderer::Files cache : {PageRenderer::Files(), cached}) {
                const PageRenderer::Files onPublic = load(far.Url("/page"), std::move(cache));
                EXPECT_FALSE(holds(onPublic, direct));
                EXPECT_FALSE(holds(onPublic, hop));
                EXPECT_TRUE(holds(onPublic, outside));
            }
            EXPECT_EQ(near.Asked("/direct.png"), 1);
            EXPECT_EQ(near.Asked("/landing.png"), 1);
            EXPECT_EQ(far.Asked("/hop.png"), 2);
        },
        twoNetworks);
    if (status == 77) GTEST_SKIP() << "no network of the test's own can be made here";
    EXPECT_EQ(status, 0);
}

TEST(PageReachTest,
     APageOnAPublicAddressGetsNothingFromTheMachinesOwnPublicAddressesWhileTheMachinesOwnPageDoes) {
    const int status = InNetworkOfItsOwn(
        [] {
            // A service of the machine's that listens on all of its addresses, IPv4 and IPv6.
            CountingServer own("::");
            own.Serve("/own.png", "own");
            std::optional<CountingServer> farAway;
            InFarNetwork([&] { farAway.emplace(publicAddress); });
            CountingServer& far = *farAway;
            const std::string v4 = fmt::format("http://1.2.3.9:{}/own.png", own.Port()),
                              v6 = fmt::format("http://[2a01::9]:{}/own.png", own.Port()),
                              mapped = fmt::format("http://[::ffff:1.2.3.9]:{}/own.png", own.Port());
            far.Serve("/page", fmt::format(R"(<p>news</p><img src="{}"><img src="{}"><img src="{}">)"
                                           R"(<img src="/far.png">)",
                                           v4, v6, mapped));
            far.Serve("/far.png", "far");

            TestEngine engine;
            PageRenderer renderer;
            const auto loading = renderer.Load({.url = far.Url("/page"), .viewSize = {400, 200}});
            ASSERT_TRUE(engine.Await(loading));
            ASSERT_TRUE(loading->Succeeded()) << loading->Error();
            EXPECT_EQ(own.Asked("/own.png"), 0);
            EXPECT_EQ(far.Asked("/far.png"), 1);
            for (const std::string& url : {v4, v6, mapped}) {
                const auto file = loading->files.find(url);
                EXPECT_TRUE(file != loading->files.end() && !file->second) << url;
            }

            // A page of the machine's own service, at its public address, is this machine's too.
            own.Serve("/page", fmt::format(R"(<p>news</p><img src="{}">)", v6));
            PageRenderer again;
            const auto ownPage =
                again.Load({.url = v4.substr(0, v4.rfind('/')) + "/page", .viewSize = {400, 200}});
            ASSERT_TRUE(engine.Await(ownPage));
            ASSERT_TRUE(ownPage->Succeeded()) << ownPage->Error();
            EXPECT_EQ(own.Asked("/own.png"), 1);
        },
        twoNetworks);
    if (status == 77) GTEST_SKIP() << "no two networks of the test's own can be made here";
    EXPECT_EQ(status, 0);
}

}  // namespace
