// orvi-devserver: everything that a launch talks to, on loopback. A development aid, not a production server.

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

#include "devserver/package_files.h"
#include "devserver/platform_services.h"
#include "devserver/udp_responder.h"
#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/engine/clock.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* host = "127.0.0.1";

struct Options {
    fs::path app = "build/demo/app";
    fs::path cdn = "build/demo/cdn";
    Road road = Road::HotUpdate;
    int bandwidth = 0;
    std::uint16_t port = 18080;
    std::uint16_t timePort = 18123;
    bool freePorts = false;
    std::string address;
    fs::path failWhile;
    fs::path noticePage;
    double failRate = 0;
    unsigned seed = 1;
};

void DeclareFlags(CLI::App& parser, Options& options) {
    const std::map<std::string, Road> roads{{"none", Road::NoUpdate},
                                            {"hot", Road::HotUpdate},
                                            {"offered", Road::OfferedUpdate},
                                            {"forced", Road::ForcedUpdate}};
    parser.add_option("--app", options.app, "The application, for its signing secret")
        ->type_name("DIR")
        ->capture_default_str();
    parser.add_option("--cdn", options.cdn, "The package files to serve")
        ->type_name("DIR")
        ->capture_default_str();
    parser.add_option("--road", options.road, "No update, a hot update (the default), or a new application")
        ->transform(CLI::CheckedTransformer(roads).description(""))
        ->type_name("none|hot|offered|forced");
    parser.add_option("--bandwidth", options.bandwidth, "Limit the package files to so many kB a second")
        ->check(CLI::NonNegativeNumber);
    parser.add_option("--port", options.port, "For HTTP")->capture_default_str();
    parser.add_option("--time-port", options.timePort, "For network time")->capture_default_str();
    parser.add_flag("--free-ports", options.freePorts,
                    "Take free ports, and rewrite the application's addresses to them");
    parser
        .add_option("--address", options.address,
                    "Where clients reach it, when that is not where it listens, as behind a proxy: its "
                    "answers name this address, and so does the application that --free-ports rewrites")
        ->type_name("URL");
    parser
        .add_option(
            "--fail-while", options.failWhile,
            "Fail a kind of request while this folder holds a file of its name: domain, version, account, "
            "menu, notice, package-version, manifest or content")
        ->type_name("DIR");
    parser.add_option("--notice-page", options.noticePage, "Serve this file as the notice page")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    parser.add_option("--fail-rate", options.failRate, "Fail this share of all requests")
        ->check(CLI::Range(0.0, 1.0));
    parser.add_option("--seed", options.seed, "Chooses which requests those are");
}

Bytes AnswerTimeRequest(ByteView /*request*/) {
    const auto secondsSince1900 = static_cast<std::uint32_t>(SystemClock().UnixSeconds() + 2'208'988'800);
    Bytes answer(48);
    answer[0] = 0x1C;  // version 3, server
    answer[1] = 1;     // stratum
    for (int i = 0; i < 4; ++i) answer[40 + i] = static_cast<std::uint8_t>(secondsSince1900 >> (24 - 8 * i));
    return answer;
}

/// Gives the address that it listens at.
std::string Bind(httplib::Server& server, std::uint16_t wanted) {
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };  // one for each open connection
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);  // as web servers keep a connection, not the library's 5 requests
    const auto listener = std::make_shared<int>(-1);
    server.set_socket_options([listener](int socket) {
        const int yes = 1;
        setsockopt(*listener = socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const int port = wanted == 0                         ? server.bind_to_any_port(host)
                     : server.bind_to_port(host, wanted) ? wanted
                                                         : -1;
    if (port < 0) throw std::runtime_error(fmt::format("TCP port {} cannot be had", wanted));
    listen(*listener, SOMAXCONN);  // the library's backlog of 5 would delay a launcher's ten connections
    return fmt::format("http://{}:{}", host, port);
}

// A mistake in the file is reported as the launcher reports it, with the file's name.
Json ReadJsonFile(const fs::path& file) {
    return ReadAt(file.string(), [&] { return ParseJson(ReadFileText(file)); });
}

void EditJsonFile(const fs::path& file, const std::function<void(Json&)>& edit) {
    Json document = ReadJsonFile(file);
    edit(document);
    WriteFileAtomically(file, AsBytes(DumpJson(document, 2)));
}

void PointAppAt(const fs::path& app, const std::string& address, std::uint16_t timePort) {
    EditJsonFile(app / "settings.json", [&](Json& settings) {
        settings["timeServers"] = Json::array({fmt::format("{}:{}", host, timePort)});
    });
    EditJsonFile(app / "resources/ClientConfig.json", [&](Json& config) {
        for (Json& entry : config["serverList"])
            entry["accountServerAddress"] = entry["commonServerAddress"] = address;
        for (Json& entry : config["DomainList"]) entry["DomainUrl"] = address + PlatformServices::domainPath;
    });
}

std::string SecretOf(const Json& config) {
    for (const Json& entry : config.at("serverList")) {
        if (entry.at("serverId") == config.at("selectSeverType")) return entry.at("app_secret");
    }
    throw std::runtime_error("ClientConfig.json has no current server entry");
}

void Serve(const Options& options) {
    const Json config = ReadJsonFile(options.app / "resources/ClientConfig.json");
    Faults faults(options.failWhile, options.failRate, options.seed);
    const UdpResponder timeServer(options.freePorts ? 0 : options.timePort, AnswerTimeRequest);
    httplib::Server server;
    const std::string bound = Bind(server, options.freePorts ? 0 : options.port);
    const std::string address = options.address.empty() ? bound : options.address;
    if (options.freePorts) PointAppAt(options.app, address, timeServer.Port());

    const std::string noticePage = options.noticePage.empty() ? "" : ReadFileText(options.noticePage);
    PlatformServices{address, config.at("getClientConfigApi"), SecretOf(config), options.road, noticePage}
        .Serve(server, faults);
    ServePackageFiles(server, options.cdn, options.bandwidth, faults);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        fmt::print("{} {} {}\n", response.status, request.method, request.path);
    });
    fmt::print("listening at {}\n", bound);
    server.listen_after_bind();
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    CLI::App parser("Serves everything that a launch talks to, on loopback, and prints each request.",
                    "orvi-devserver");
    DeclareFlags(parser, options);
    CLI11_PARSE(parser, argc, argv);
    try {
        Serve(options);
    } catch (const std::exception& error) {
        std::cerr << "orvi-devserver: " << error.what() << '\n';
        return 1;
    }
}
