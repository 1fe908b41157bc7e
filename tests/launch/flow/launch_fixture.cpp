/*
 * Runs the launch against a scripted server. Each request passes through Intercept, which records
 * it and applies the scripted failure or answer; package files without either come from the cdn
 * folder. Launch points the demo's configuration at this server, restarts the engine and loads the
 * first scene, after which the waiting helpers step frames until a text, a log line or a button
 * turns up.
 */
#include "launch/flow/launch_fixture.h"

#include "platform/device/desktop/desktop_services.h"
#include "platform/engine/resources.h"

using namespace Platform;
using httplib::Request;
using httplib::Response;

namespace Testing {

// The server is the last member, so the mutex and maps used by its handlers are constructed before
// it and destroyed after it.
ScriptedPlatform::ScriptedPlatform(const std::filesystem::path& cdn, std::string host,
                                   const HttpTestServer::Within& within)
    : m_server(
          [this, cdn](httplib::Server& routes) {
              const std::pair<const char*, const char*> services[] = {{"domain", "/domain"},
                                                                      {"version", ".*/get-config"},
                                                                      {"account", ".*/get-custom-user-id"},
                                                                      {"menu", ".*/get-menu-list"}};
              for (const auto& service : services) {
                  routes.Post(service.second,
                              [this, route = service.first](const Request& request, Response& response) {
                                  if (!Intercept(route, request, response)) response.status = 503;
                              });
              }
              routes.Get("/cdn/(.+)", [this, cdn](const Request& request, Response& response) {
                  const std::string name = request.matches[1];
                  // The ending is tested first because a .version name contains a dot as well.
                  // ScriptsPackage-1.manifest.sig counts as "manifest", and a name without a dot
                  // as "content".
                  const char* const route = name.ends_with(".version")            ? "package-version"
                                            : name.find('.') != std::string::npos ? "manifest"
                                                                                  : "content";
                  if (!Intercept(route, request, response)) response.body = ReadFileText(cdn / name);
              });
              // A server that knows the packages' versions and has none of their files.
              routes.Get(R"(/stale/.+\.version)",
                         [](const Request&, Response& response) { response.body = "2"; });
          },
          HttpTestServer::Security::Plain, std::move(host), within) {
    // Default answers that let a launch succeed. They are set after the server is constructed
    // because AnswerVersion needs its address.
    Answer("domain", R"({"code": 200, "data": {"addres_list": []}})");
    Answer("account", R"({"code": 200, "data": {"custom_user_id": "player-42"}})");
    AnswerVersion();
}

void ScriptedPlatform::Answer(const std::string& route, std::string text) {
    const std::lock_guard lock(m_mutex);
    m_answers[route] = std::move(text);
}

void ScriptedPlatform::AnswerVersion(const Json& fields) {
    Json data = {{"client_version_code", 10'000'000}, {"resources_file_url", Url("/cdn")}};
    // Given fields replace the defaults of the same name, so a test can turn the hot update into
    // another kind of answer by changing client_version_code alone.
    data.update(fields);
    Answer("version", DumpJson({{"code", 200}, {"data", data}}));
}

void ScriptedPlatform::Break(const std::string& route, bool broken) {
    const std::lock_guard lock(m_mutex);
    // The scripted answer is left in place, so mending the route brings it back.
    m_broken[route] = broken;
}

std::vector<std::string> ScriptedPlatform::Requests(const std::string& route) {
    const std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, since the server's threads may add requests at any time.
    // A route that was never asked gives an empty list.
    return m_requests[route];
}

std::size_t ScriptedPlatform::Connections() {
    const std::lock_guard lock(m_mutex);
    return m_connections.size();
}

// Returns true once the response is settled. On false the caller decides: the services answer 503,
// and the package routes read the file. The request is recorded first, so failed ones count too,
// and a broken route wins over its scripted answer.
bool ScriptedPlatform::Intercept(const std::string& route, const Request& request, Response& response) {
    const std::lock_guard lock(m_mutex);
    m_requests[route].push_back(request.path + " " + request.body);
    // Requests that reuse a connection come from the same address and port, so the set holds them
    // once.
    m_connections.emplace(request.remote_addr, request.remote_port);
    if (m_broken[route]) {
        response.status = 503;
    } else if (m_answers.contains(route)) {
        response.body = m_answers[route];
    } else {
        return false;
    }
    return true;
}

void LaunchFixture::Launch(const TestEngine::Adjust& adjust) {
    const auto configFile = demo.app / "resources/ClientConfig.json";
    Json config = ParseJson(ReadFileText(configFile));
    config["serverList"][0]["accountServerAddress"] = config["serverList"][0]["commonServerAddress"] =
        server.Url();
    config["DomainList"][0]["DomainUrl"] = server.Url("/domain");
    WriteFile(configFile, DumpJson(config));

    engine.Restart([&](EngineOptions& options) {
        options.appFolder = demo.app;
        options.settings = Settings::Load(demo.app / "settings.json");
        // Without time servers the launch asks none on the network. The caller's adjustment runs
        // last and can still override this and the other options.
        options.settings.timeServers.clear();
        if (adjust) adjust(options);
    });
    ProvideDesktopServices();
    GetScene().Load(Resources::LoadTemplate("LaunchScene").value());
}

bool LaunchFixture::Shows(std::string_view text) {
    return engine.StepUntil([&] { return DescribeScreen().find(text) != std::string::npos; });
}

bool LaunchFixture::Logs(std::string_view text, int times) {
    return engine.StepUntil([&] { return engine.log.Count(text) >= times; });
}

bool LaunchFixture::Clicks(std::string_view button) {
    bool clicked = false;
    // Remembers a successful click, so that evaluating the condition again cannot press the button
    // a second time.
    return engine.StepUntil([&] { return clicked = clicked || ClickButton(button); });
}

std::vector<std::string> LaunchFixture::Events() const {
    std::vector<std::string> events;
    const std::string lines = ReadFileText(engine.dataFolder / "services/analytics.jsonl");
    for (const std::string_view line : Split(Trim(lines), '\n')) {
        const Json record = ParseJson(line);
        const std::string subEvent = record.at("properties").value("sub_event", "");
        // An event "jspatch" with sub_event "logCode13" becomes "jspatch/logCode13"; one without a
        // sub-event keeps its bare name.
        events.push_back(JsonTextForm(record.at("event")) + (subEvent.empty() ? "" : "/" + subEvent));
    }
    return events;
}

}  // namespace Testing
