// The real first scene, templates and sample game in this process, on the manual clock, against a server
// whose answers the test scripts.
#pragma once

#include <map>
#include <mutex>
#include <set>

#include "launch/flow/app_launch_manager.h"
#include "platform/core/json.h"
#include "platform/ui/screen_reader.h"
#include "support/demo.h"
#include "support/http_test_server.h"
#include "support/test_engine.h"

namespace Testing {

/// Its routes are "domain", "version", "account", "menu", and for the package files "package-version",
/// "manifest" and "content". A route that has no answer gives status 503.
class ScriptedPlatform {
public:
    /// On `host`, bound within `within` if there is one.
    explicit ScriptedPlatform(const std::filesystem::path& cdn, std::string host = "127.0.0.1",
                              const HttpTestServer::Within& within = {});

    std::string Url(const std::string& path = {}) const { return m_server.Url(path); }

    void Answer(const std::string& route, std::string text);
    /// A successful version answer: a hot update, changed by `fields`.
    void AnswerVersion(const Platform::Json& fields = Platform::Json::object());
    /// Status 503 until it is mended.
    void Break(const std::string& route, bool broken = true);
    void Mend(const std::string& route) { Break(route, false); }

    /// The path and body of each request so far.
    std::vector<std::string> Requests(const std::string& route);
    /// How many connections have carried those requests.
    std::size_t Connections();

private:
    bool Intercept(const std::string& route, const httplib::Request& request, httplib::Response& response);

    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::map<std::string, bool> m_broken;
    std::map<std::string, std::vector<std::string>> m_requests;
    std::set<std::pair<std::string, int>> m_connections;
    HttpTestServer m_server;
};

struct LaunchFixture : testing::Test {
    LaunchFixture() = default;
    /// With the platform's services on `host`, bound within `within`.
    LaunchFixture(std::string host, const HttpTestServer::Within& within)
        : server(demo.cdn, std::move(host), within) {}

    /// Starts the engine and loads the first scene; the launch begins with the first frame.
    void Launch(const TestEngine::Adjust& adjust = {});

    static Patch::PatchDataObj& Data() { return *Patch::AppLaunchManager::Instance()->GetPatchDataObj(); }

    // Each of these runs frames, with the clock standing still, until it has happened.
    [[nodiscard]] bool Shows(std::string_view text);
    [[nodiscard]] bool Logs(std::string_view text, int times = 1);
    [[nodiscard]] bool Clicks(std::string_view button);
    [[nodiscard]] bool ReachesBuild(int build) {
        return Logs(fmt::format("GameClient ready build={}", build));
    }

    /// The analytics events so far, as "name" or "name/sub-event".
    std::vector<std::string> Events() const;

    Demo demo;
    ScriptedPlatform server{demo.cdn};
    TestEngine engine;
};

}  // namespace Testing
