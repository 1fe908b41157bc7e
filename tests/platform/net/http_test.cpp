#include <atomic>
#include <cstdlib>

#include "platform/engine/services.h"
#include "platform/net/http_client.h"
#include "platform/net/http_session.h"
#include "platform/net/web_request.h"
#include "support/http_test_server.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace std::chrono_literals;
using httplib::Request;
using httplib::Response;
using Testing::Eventually;
using testing::HasSubstr;
using Testing::HttpTestServer;

namespace {

struct HttpTest : testing::Test {
    void AddRoutes(httplib::Server& routes) {
        routes.Get("/port", [](const Request& request, Response& response) {
            response.body = std::to_string(request.remote_port) + request.get_header_value("Authorization");
        });
        routes.Get("/to", [](const Request& request, Response& response) {
            response.set_redirect(request.get_param_value("url"));
        });
        routes.Get("/hang", [this](const Request&, Response& response) {
            response.set_content_provider(10, "text/plain", [this](auto, auto, httplib::DataSink& sink) {
                hanging = true;
                clientLeft = Eventually([&] { return !sink.is_writable(); });
                return false;
            });
        });
    }

    HttpReply Fetch(HttpQuery query) {
        const auto request = WebRequest::Send(std::move(query));
        EXPECT_FALSE(request->IsDone());
        EXPECT_TRUE(engine.Await(request));
        EXPECT_EQ(request->Error(), request->Reply().error);
        return request->Reply();
    }

    std::atomic<bool> hanging = false;
    std::atomic<bool> clientLeft = false;
    HttpTestServer server{[this](auto& routes) { AddRoutes(routes); }};
    Testing::TestEngine engine;
};

TEST_F(HttpTest, RequestsReuseTheirConnectionAlsoAcrossARedirect) {
    const HttpReply first = Fetch({.url = server.Url("/port")});
    const HttpReply second = Fetch({.url = server.Url("/to?url=/port")});
    EXPECT_EQ(second.status, 200);
    EXPECT_FALSE(first.body.empty());
    EXPECT_EQ(first.body, second.body);
}

TEST_F(HttpTest, AnExchangeOfItsOwnConnectionTakesNoneThatIsPooledAndLeavesNone) {
    // Each reply names the port that it was asked from.
    const Bytes ordinary = Fetch({.url = server.Url("/port")}).body;
    const Bytes own = Fetch({.url = server.Url("/port"), .ownConnection = true}).body;
    const Bytes again = Fetch({.url = server.Url("/port"), .ownConnection = true}).body;
    EXPECT_NE(own, ordinary);
    EXPECT_NE(again, own);
    EXPECT_NE(again, ordinary);
    EXPECT_EQ(Fetch({.url = server.Url("/port")}).body, ordinary);
}

TEST_F(HttpTest, AnExchangeConnectsOnlyWithinItsReachAndSaysWhereItConnected) {
    std::atomic<int> asked = 0;
    const HttpTestServer counting([&](httplib::Server& routes) {
        routes.Get("/", [&](const Request&, Response& response) {
            ++asked;
            response.body = "here";
        });
    });
    const HttpReply near = Fetch({.url = counting.Url("/"), .reach = AddressSpace::Local});
    EXPECT_TRUE(near.Succeeded()) << near.error;
    EXPECT_EQ(near.address, "127.0.0.1");
    for (const AddressSpace reach : {AddressSpace::Private, AddressSpace::Public}) {
        EXPECT_THAT(Fetch({.url = counting.Url("/"), .reach = reach}).error,
                    HasSubstr("127.0.0.1 lies further inside"));
    }
    EXPECT_EQ(asked, 1);
}

TEST(AddressSpaceTest, LoopbackIsLocalAndWhatTheInternetCannotReachIsPrivate) {
    const std::pair<const char*, AddressSpace> cases[] = {
        {"127.0.0.1", AddressSpace::Local},
        {"127.255.0.9", AddressSpace::Local},
        {"0.0.0.0", AddressSpace::Local},
        {"::1", AddressSpace::Local},
        {"::", AddressSpace::Local},
        {"::ffff:127.0.0.1", AddressSpace::Local},
        {"::ffff:0.0.0.0", AddressSpace::Local},
        {"10.1.2.3", AddressSpace::Private},
        {"172.16.0.1", AddressSpace::Private},
        {"172.31.255.255", AddressSpace::Private},
        {"192.168.1.1", AddressSpace::Private},
        {"100.64.0.1", AddressSpace::Private},
        {"100.127.255.255", AddressSpace::Private},
        {"169.254.169.254", AddressSpace::Private},
        {"fc00::1", AddressSpace::Private},
        {"fdff:ffff::1", AddressSpace::Private},
        {"fe80::1", AddressSpace::Private},
        {"fe80::1%eth0", AddressSpace::Private},
        {"febf::1", AddressSpace::Private},
        {"::ffff:10.0.0.1", AddressSpace::Private},
        {"::ffff:192.168.0.1", AddressSpace::Private},
        {"8.8.8.8", AddressSpace::Public},
        {"172.15.255.255", AddressSpace::Public},
        {"172.32.0.0", AddressSpace::Public},
        {"100.63.255.255", AddressSpace::Public},
        {"100.128.0.0", AddressSpace::Public},
        {"192.169.0.1", AddressSpace::Public},
        {"128.0.0.1", AddressSpace::Public},
        {"2a00::1", AddressSpace::Public},
        {"::ffff:8.8.8.8", AddressSpace::Public},
        // Blocks that the internet does not reach, or that the nearest server answers.
        {"198.18.0.1", AddressSpace::Private},
        {"198.19.255.255", AddressSpace::Private},
        {"198.20.0.0", AddressSpace::Public},
        {"192.0.0.9", AddressSpace::Private},
        {"192.0.2.1", AddressSpace::Private},
        {"203.0.113.7", AddressSpace::Private},
        {"192.88.99.1", AddressSpace::Private},
        {"192.175.48.1", AddressSpace::Private},
        {"224.0.0.1", AddressSpace::Private},
        {"240.0.0.1", AddressSpace::Private},
        {"255.255.255.255", AddressSpace::Private},
        {"0.1.2.3", AddressSpace::Local},
        {"fec0::1", AddressSpace::Private},
        {"feff::1", AddressSpace::Private},
        {"ff02::1", AddressSpace::Private},
        {"2001:db8::1", AddressSpace::Private},
        {"2001::1", AddressSpace::Private},
        {"2001:1ff::1", AddressSpace::Private},
        {"2001:200::1", AddressSpace::Public},
        {"100::1", AddressSpace::Private},
        {"100:0:0:1::1", AddressSpace::Private},
        {"100:0:0:2::1", AddressSpace::Public},
        {"3fff::1", AddressSpace::Private},
        {"5f00::1", AddressSpace::Private},
        // IPv6 addresses that carry an IPv4 one, and take its space.
        {"::127.0.0.1", AddressSpace::Local},
        {"::2", AddressSpace::Local},
        {"::8.8.8.8", AddressSpace::Public},
        {"::ffff:0:192.168.1.1", AddressSpace::Private},
        {"64:ff9b::192.168.1.1", AddressSpace::Private},
        {"64:ff9b::127.0.0.1", AddressSpace::Local},
        {"64:ff9b::8.8.8.8", AddressSpace::Public},
        {"64:ff9b:1::8.8.8.8", AddressSpace::Public},
        {"64:ff9b:1::192.168.1.1", AddressSpace::Private},
        {"64:ff9b:1:808:8:800::", AddressSpace::Public},
        {"64:ff9b:1:c0a8:1:100::", AddressSpace::Private},
        {"64:ff9b:1:7f00:1::", AddressSpace::Local},
        {"64:ff9b:1:0:7f:0:100::", AddressSpace::Local},
        {"2002:c0a8:101::1", AddressSpace::Private},
        {"2002:7f00:1::1", AddressSpace::Local},
        {"2002:808:808::1", AddressSpace::Public},
        // What an exchange came from, when it cannot be read: the space that reaches least.
        {"not an address", AddressSpace::Public},
        {"", AddressSpace::Public},
    };
    for (const auto& [address, space] : cases) EXPECT_EQ(SpaceOf(address), space) << address;
    // As the target of a connection, what cannot be read is reached by nothing.
    EXPECT_EQ(SpaceOfTarget("not an address"), std::nullopt);
    EXPECT_EQ(SpaceOfTarget(""), std::nullopt);
    EXPECT_EQ(SpaceOfTarget("fe80::1%eth0"), AddressSpace::Private);
}

TEST_F(HttpTest, FailuresComeWithTheirReason) {
    const HttpTestServer untrusted([this](auto& routes) { AddRoutes(routes); },
                                   HttpTestServer::Security::SelfSignedTls);
    const std::pair<HttpQuery, const char*> cases[] = {
        {{.url = server.Url("/missing")}, "status 404"},
        {{.url = untrusted.Url("/port")}, "certificate"},
        {{.url = "file:///etc/hostname"}, "not an http or https address"},
        {{.url = server.Url("/to?url=file:///etc/hostname")}, "\"file\" not supported"},
        {{.url = server.Url("/port"), .maxBodySize = 2}, "longer than 2 bytes"},
        {{.url = server.Url("/hang"), .timeout = 50ms}, "timed out"},
        {{.url = server.Url("/hang"), .stallTimeout = 50ms}, "stalled"},
    };
    for (const auto& [query, reason] : cases) EXPECT_THAT(Fetch(query).error, HasSubstr(reason)) << query.url;
}

TEST_F(HttpTest, TheMachinesProxyAndCredentialsAreNotUsed) {
    const Testing::TempDir home;
    Testing::WriteFile(home / ".netrc", "default login me password mine\n");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("http_proxy", "http://me:mine@127.0.0.1:1", 1);
    EXPECT_THAT(std::string(AsText(Fetch({.url = server.Url("/port")}).body)),
                testing::MatchesRegex("[0-9]+"));
}

TEST_F(HttpTest, FramesGoOnDuringARequestAndLettingGoCancelsIt) {
    auto request = WebRequest::Send({.url = server.Url("/hang")});
    ASSERT_TRUE(engine.StepUntil([&] { return hanging.load(); }));
    request.reset();
    EXPECT_TRUE(engine.StepUntil([&] { return clientLeft.load(); }));
}

TEST_F(HttpTest, AnotherThreadCanStopABlockingFetchOfItsOwnOrOfTheEngines) {
    HttpClient& client = GetHttpClient();
    const std::function<HttpReply(HttpQuery, std::stop_token)> fetches[] = {
        [](HttpQuery query, std::stop_token stop) { return HttpSession().Fetch(std::move(query), stop); },
        [&](HttpQuery query, std::stop_token stop) { return client.Fetch(std::move(query), stop); },
    };
    for (const auto& fetch : fetches) {
        hanging = clientLeft = false;
        HttpReply reply;
        std::jthread worker([&](std::stop_token stop) { reply = fetch({.url = server.Url("/hang")}, stop); });
        ASSERT_TRUE(Eventually([&] { return hanging.load(); }));
        worker.request_stop();
        worker.join();
        EXPECT_THAT(reply.error, HasSubstr("cancelled"));
        EXPECT_TRUE(Eventually([&] { return clientLeft.load(); }));
    }
}

TEST_F(HttpTest, AFetchFromACompletionIsRefusedAndTheClientGoesOn) {
    // The completion runs on the client's own thread, which a blocking fetch would wait on for ever.
    HttpClient& client = GetHttpClient();
    const std::function<void()> fetches[] = {
        [&] { client.Fetch({.url = server.Url("/port")}); },
        [&] { client.FetchAll({{.url = server.Url("/port")}}); },
    };
    std::vector<std::string> refusals;
    std::atomic<bool> done = false;
    client.Send({.url = server.Url("/port")}, [&](HttpReply) {
        for (const auto& fetch : fetches) {
            try {
                fetch();
                refusals.emplace_back("none");
            } catch (const std::logic_error& error) {
                refusals.emplace_back(error.what());
            }
        }
        done = true;
    });
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    EXPECT_THAT(refusals, testing::Each(HasSubstr("own thread")));

    HttpReply later;
    std::jthread([&] { later = client.Fetch({.url = server.Url("/port")}); }).join();
    EXPECT_TRUE(later.Succeeded()) << later.error;
    EXPECT_TRUE(Fetch({.url = server.Url("/port")}).Succeeded());
}

TEST_F(HttpTest, TheEnginesClientServesOtherThreadsOverTheConnectionsOfTheMainThread) {
    const HttpReply first = Fetch({.url = server.Url("/port")});
    HttpReply second;
    std::jthread([&] {
        second = GetServices().Get<HttpClient>().Fetch({.url = server.Url("/port")});
    }).join();
    EXPECT_TRUE(second.Succeeded());
    EXPECT_EQ(first.body, second.body);

    // Its end fails a fetch that waits on it rather than leaving it waiting.
    HttpClient& client = GetHttpClient();
    std::jthread waiting([&] { second = client.Fetch({.url = server.Url("/hang")}); });
    ASSERT_TRUE(Eventually([&] { return hanging.load(); }));
    engine.Restart();
    waiting.join();
    EXPECT_THAT(second.error, HasSubstr("has ended"));
}

}  // namespace
