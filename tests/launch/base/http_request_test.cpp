/*
 * Sends requests through HttpRequest and PatchHttpMgr to a server in this process, and checks both
 * what reaches the server and what the callbacks receive. The HttpRequest tests mostly go through
 * Send, which blocks until the callback has run. The manager's test steps the engine instead,
 * until an outcome has been recorded.
 */
#include "launch/base/http_request.h"

#include <atomic>
#include <future>

#include "launch/base/patch_http_mgr.h"
#include "support/http_test_server.h"
#include "support/test_engine.h"

using namespace Patch;
using httplib::Request;
using httplib::Response;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

void AddRoutes(httplib::Server& routes) {
    // Puts the method, content type and body into one line, so that a test can compare the whole
    // request at once. The GET pattern starts with .* because a request sent to a proxy names the
    // full URL as its target.
    const auto echo = [](const Request& request, Response& response) {
        response.body =
            fmt::format("{} {} {}", request.method, request.get_header_value("Content-Type"), request.body);
    };
    const auto status = [](const Request& request, Response& response) {
        response.status = std::stoi(request.matches[1]);
        if (response.status != 204) response.body = "12345";
    };
    routes.Get(".*/echo", echo).Post("/echo", echo).Get(R"(/(\d+))", status).Post(R"(/(\d+))", status);
}

struct HttpRequestTest : testing::Test {
    HttpResponse Send(const std::string& url, const char* method,
                      const std::function<void(HttpRequest&)>& prepare = {}) {
        // The callback shares ownership of the promise, which therefore lives as long as either
        // side needs it. A second call of the callback would make set_value throw.
        const auto result = std::make_shared<std::promise<HttpResponse>>();
        HttpRequest request(url, method, 30'000,
                            [result](const HttpResponse& got) { result->set_value(got); });
        if (prepare) prepare(request);
        request.Start();
        return result->get_future().get();
    }

    Testing::HttpTestServer server{AddRoutes};
    Testing::TestEngine engine;
};

TEST_F(HttpRequestTest, OnlyAPostSendsTheBody) {
    const auto fill = [](HttpRequest& request) {
        request.AddPostData("a", "1 é");
        request.SetPostData("x");
        request.SetAllPostData("y");
    };
    // The three calls build one body: AddPostData writes a=%31%20%c3%a9& with every byte of the
    // value escaped, even the digit, then x and y are appended as they are.
    EXPECT_EQ(Send(server.Url("/echo"), "post", fill).GetResponseText(),
              "POST application/x-www-form-urlencoded a=%31%20%c3%a9&xy");
    EXPECT_EQ(Send(server.Url("/echo"), "GET", fill).GetResponseText(),
              "GET application/x-www-form-urlencoded ");
}

TEST_F(HttpRequestTest, GoesThroughTheProxyWithTheReplacementContentType) {
    // The URL names port 1 but the proxy is the test server, so an answer from the echo route
    // shows that the request went to the proxy.
    const auto response = Send("http://127.0.0.1:1/echo", "GET", [&](HttpRequest& request) {
        request.SetProxy("127.0.0.1", server.Port());
        request.SetContentType("text/plain");
    });
    EXPECT_EQ(response.GetResponseText(), "GET text/plain ");
}

TEST_F(HttpRequestTest, OnlyStatus200HasABodyAndErrorStatusesAreFailures) {
    // The columns are method, path, status, error and whether there is a body. A 404 turns into
    // status -1 with a message, while the HEAD request keeps 200 and has "5" in its error, equal
    // to the length of "12345".
    const std::tuple<const char*, const char*, int, const char*, bool> cases[] = {
        {"GET", "/200", 200, "", true},
        {"HEAD", "/200", 200, "5", false},
        {"GET", "/204", 204, "", false},
        {"GET", "/404", -1, "The server answered with status 404", false},
    };
    for (const auto& [method, path, status, error, hasBody] : cases) {
        const HttpResponse response = Send(server.Url(path), method);
        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.error, error);
        EXPECT_EQ(response.responseBytes.has_value(), hasBody) << method << path;
    }
    EXPECT_THROW(Send("/only/a/path", "GET"), std::invalid_argument);
}

TEST_F(HttpRequestTest, DroppingTheCallbackIsSafeWhileTheResultArrives) {
    for (int round = 0; round < 100; ++round) {
        // Freed as soon as the callback is dropped, so the sanitizers report any late or unfinished call.
        auto received = std::make_unique<int>();
        // The callback holds a bare reference to the counter, so it must be dropped before the
        // counter is freed. The counter is declared first and is therefore destroyed after the
        // request.
        HttpRequest request(server.Url("/200"), "GET", 30'000,
                            [&target = *received](const HttpResponse&) { ++target; });
        request.Start();
        // In odd rounds another whole request runs first, which gives the result time to arrive;
        // in even rounds the callback is dropped at once.
        if (round % 2) Send(server.Url("/204"), "GET");
        request.SetCallBackNull();
        EXPECT_LE(*received, 1);
    }
}

TEST_F(HttpRequestTest, AFormPostEndsInExactlyOneActionInAFrameOrInNoneOnceItsComponentIsGone) {
    std::vector<std::string> outcomes;
    const auto post = [&](PatchHttpMgr& manager, const char* path) {
        manager.CreateHttpPostRequest(
            server.Url(path), {{"b", "x y&z"}, {"a", "中"}},
            [&](int code, const std::string& text, Platform::AddressSpace) {
                outcomes.push_back(fmt::format("{} {}", code, text));
            },
            [&](const std::string& error) { outcomes.push_back("failed: " + error); });
    };
    auto& doomed = engine.Add<PatchHttpMgr>();
    doomed.Destroy();
    // Posts through the destroyed component during frame 1. None of its callbacks may run, so the
    // outcomes must end up with just the two entries of the living manager.
    Platform::GetEngine().drawPhase.Add([&] {
        if (Platform::GetTime().FrameCount() == 1) post(doomed, "/200");
    });
    auto& manager = engine.Add<PatchHttpMgr>();
    post(manager, "/echo");
    ASSERT_TRUE(engine.StepUntil([&] { return outcomes.size() == 1; }));
    post(manager, "/500");
    ASSERT_TRUE(engine.StepUntil([&] { return outcomes.size() == 2; }));

    EXPECT_THAT(outcomes, ElementsAre("200 POST application/x-www-form-urlencoded b=x+y%26z&a=%e4%b8%ad",
                                      "failed: The server answered with status 500"));
    EXPECT_THAT(engine.log.Errors(), ElementsAre(HasSubstr("/500] Error _CreateHttpPostRequest file: ")));
}

}  // namespace
