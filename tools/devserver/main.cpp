// orvi-devserver: everything that a launch talks to, on loopback. A development aid, not a production server.

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

#include "devserver/package_files.h"
#include "devserver/platform_services.h"
#include "devserver/udp_responder.h"
#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/engine/clock.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// Both what the HTTP server binds to and what the time server is called in a rewritten
// settings.json, so the two must stay reachable under one name.
constexpr const char* host = "127.0.0.1";

// The values here are the defaults of the flags: a flag that is not given leaves its field alone.
struct Options {
    fs::path app = "build/demo/app";
    fs::path cdn = "build/demo/cdn";
    Road road = Road::HotUpdate;
    int bandwidth = 0;
    std::uint16_t port = 18080;
    std::uint16_t timePort = 18123;
    bool freePorts = false;
    fs::path point;
    std::string address;
    fs::path failWhile;
    fs::path noticePage;
    double failRate = 0;
    unsigned seed = 1;
};

// The parser keeps references to the fields of `options` and fills them when it parses, so
// `options` has to outlive the parsing.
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
    // The transformer turns the word into a `Road` and refuses other words. Its own description is
    // emptied because the type name already lists the choices in the help text.
    parser.add_option("--road", options.road, "No update, a hot update (the default), or a new application")
        ->transform(CLI::CheckedTransformer(roads).description(""))
        ->type_name("none|hot|offered|forced");
    parser.add_option("--bandwidth", options.bandwidth, "Limit the package files to so many kB a second")
        ->check(CLI::NonNegativeNumber);
    parser.add_option("--port", options.port, "For HTTP")->capture_default_str();
    parser.add_option("--time-port", options.timePort, "For network time")->capture_default_str();
    parser.add_flag("--free-ports", options.freePorts,
                    "Take free ports, and point the application in --point at them; without --point, take "
                    "the ports that the application's own addresses name. The --app folder is never changed");
    parser
        .add_option(
            "--point", options.point,
            "With --free-ports: a copy of the application, whose addresses are rewritten to the ports "
            "taken, for a launcher that runs beside other servers")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    parser
        .add_option("--address", options.address,
                    "Where clients reach it, when that is not where it listens, as behind a proxy: its "
                    "answers name this address, and so does the application that --point rewrites")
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

// Answers any datagram alike, with the whole second in bytes 40 to 43, highest byte first, and the
// fraction after it left at zero. For Unix time 1'700'000'000 the sum is 3'908'988'800, which is
// E8 FE 6F 80 in those bytes. The cast keeps the low 32 bits, as the protocol's field does when it
// wraps in 2036.
Bytes AnswerTimeRequest(ByteView /*request*/) {
    const auto secondsSince1900 = static_cast<std::uint32_t>(SystemClock().UnixSeconds() + 2'208'988'800);
    Bytes answer(48);
    answer[0] = 0x1C;  // version 3, server
    answer[1] = 1;     // stratum
    for (int i = 0; i < 4; ++i) answer[40 + i] = static_cast<std::uint8_t>(secondsSince1900 >> (24 - 8 * i));
    return answer;
}

/// Gives the address that it listens at. `hint` ends the error.
std::string Bind(httplib::Server& server, std::uint16_t wanted, const std::string& hint) {
    // The server takes ownership of the pool that this returns.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };  // one for each open connection
    // Otherwise a small write could wait until the client has acknowledged the one before.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);  // as web servers keep a connection, not the library's 5 requests
    // The library does not hand out its listening socket, so the callback that sets the options
    // notes it here for the call to `listen` below. The pointer is shared because the server keeps
    // the callback after this function has returned.
    const auto listener = std::make_shared<int>(-1);
    server.set_socket_options([listener](int socket) {
        const int yes = 1;
        // Lets a restarted server have its port back while old connections on it still linger in
        // the system.
        setsockopt(*listener = socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Port 0 asks the system for a free port and gives the one it chose; a wanted port gives
    // itself, or -1 if it is taken.
    const int port = wanted == 0                         ? server.bind_to_any_port(host)
                     : server.bind_to_port(host, wanted) ? wanted
                                                         : -1;
    if (port < 0) throw std::runtime_error(fmt::format("TCP port {} cannot be had{}", wanted, hint));
    listen(*listener, SOMAXCONN);  // the library's backlog of 5 would delay a launcher's ten connections
    return fmt::format("http://{}:{}", host, port);
}

// A mistake in the file is reported as the launcher reports it, with the file's name.
Json ReadJsonFile(const fs::path& file) {
    return ReadAt(file.string(), [&] { return ParseJson(ReadFileText(file)); });
}

// The file is replaced only after `edit` has returned, so an exception from it leaves the old
// content in place.
void EditJsonFile(const fs::path& file, const std::function<void(Json&)>& edit) {
    Json document = ReadJsonFile(file);
    edit(document);
    WriteFileAtomically(file, AsBytes(DumpJson(document, 2)));
}

// `address` must not end in "/", because the domain path that is appended begins with one.
void PointAppAt(const fs::path& app, const std::string& address, std::uint16_t timePort) {
    EditJsonFile(app / "settings.json", [&](Json& settings) {
        // Replaces the whole list, so that no other time server is left for the launcher to ask.
        settings["timeServers"] = Json::array({fmt::format("{}:{}", host, timePort)});
    });
    EditJsonFile(app / "resources/ClientConfig.json", [&](Json& config) {
        // All entries are changed, so the address holds whichever of them is selected.
        for (Json& entry : config["serverList"])
            entry["accountServerAddress"] = entry["commonServerAddress"] = address;
        for (Json& entry : config["DomainList"]) entry["DomainUrl"] = address + PlatformServices::domainPath;
    });
}

// The result refers into `config`, which must outlive it. If several entries have the selected id,
// the first counts.
const Json& CurrentServer(const Json& config) {
    for (const Json& entry : config.at("serverList")) {
        if (entry.at("serverId") == config.at("selectSeverType")) return entry;
    }
    throw std::runtime_error("ClientConfig.json has no current server entry");
}

struct Ports {
    std::uint16_t http;
    std::uint16_t time;
};

// Where a launcher of the application looks for this server: the port of its current server's address, and
// that of its first time server on loopback; the flags' ports for what it doesn't name.
Ports PortsOf(const fs::path& app, const Json& config, Ports fallback) {
    const std::string address = CurrentServer(config).value("commonServerAddress", "");
    const std::size_t hostStart = address.find("://");
    if (hostStart != std::string::npos) {
        const std::string_view rest = std::string_view(address).substr(hostStart + 3);
        const std::string_view authority = rest.substr(0, rest.find('/'));
        const std::size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            fallback.http = ParseInteger<std::uint16_t>(authority.substr(colon + 1)).value_or(fallback.http);
        }
    }
    for (const Json& server : ReadJsonFile(app / "settings.json").value("timeServers", Json::array())) {
        const auto text = server.get<std::string>();
        const auto parts = Split(text, ':');
        // Servers on other machines are passed over. The first one on loopback decides, even if
        // its port is not a number, in which case the fallback stays: "localhost:18123" gives
        // 18123.
        if (parts.size() != 2 || (parts[0] != host && parts[0] != "localhost")) continue;
        fallback.time = ParseInteger<std::uint16_t>(parts[1]).value_or(fallback.time);
        break;
    }
    return fallback;
}

// The order matters: both sockets are bound before the copy of the application is rewritten, since
// free ports are known only then, and the handlers are in place before the server begins to
// answer. The configuration, and with it the secret, comes from --app even when --point names a
// copy.
void Serve(const Options& options) {
    const Json config = ReadJsonFile(options.app / "resources/ClientConfig.json");
    // Declared before the server, whose handlers refer to it, and therefore destroyed after it.
    Faults faults(options.failWhile, options.failRate, options.seed);
    // The application to ship keeps its addresses: only a copy made for the purpose is pointed elsewhere.
    const bool pointing = options.freePorts && !options.point.empty();
    const bool ownPorts = options.freePorts && !pointing;
    // The flags' ports hold without --free-ports. With it, a copy to rewrite gets whatever is free
    // (0), while an application that stays as it is dictates the ports that its addresses name,
    // and the flags only fill the gaps.
    Ports wanted{options.port, options.timePort};
    if (pointing) wanted = {0, 0};
    if (ownPorts) wanted = PortsOf(options.app, config, wanted);
    const std::string hint =
        ownPorts ? ", and the application's addresses name it: free it, or give --point a copy to rewrite"
                 : "";
    // Called on the spot, so that the pointer can be const and an error in binding can still gain
    // the hint.
    const auto timeServer = [&] {
        try {
            return std::make_unique<UdpResponder>(wanted.time, AnswerTimeRequest);
        } catch (const std::system_error& error) {
            throw std::runtime_error(error.what() + hint);
        }
    }();
    httplib::Server server;
    const std::string bound = Bind(server, wanted.http, hint);
    const std::string address = options.address.empty() ? bound : options.address;
    if (pointing) PointAppAt(options.point, address, timeServer->Port());

    // Read once at the start: a later change to the file shows after a restart.
    const std::string noticePage = options.noticePage.empty() ? "" : ReadFileText(options.noticePage);
    // A temporary is enough here, because the handlers that `Serve` registers keep copies of its
    // fields.
    PlatformServices{address, config.at("getClientConfigApi"), CurrentServer(config).at("app_secret"),
                     options.road, noticePage}
        .Serve(server, faults);
    ServePackageFiles(server, options.cdn, options.bandwidth, faults);

    // Each request is printed before its answer is sent, so that a client that has its answer finds its
    // request printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Runs on the server's worker threads. Line buffering passes a line on at once even when
    // standard output is a pipe, and it has to be set before the first output.
    server.set_post_routing_handler([](const httplib::Request& request, const httplib::Response& response) {
        fmt::print("{} {} {}\n", response.status, request.method, request.path);
    });
    // Gives the bound address and not that of --address, since with a free port this line tells
    // where the server is. The socket already listens, so a client that connects on reading it
    // waits in the queue until the next call accepts it.
    fmt::print("listening at {}\n", bound);
    // Blocks while the server runs, which keeps alive the locals that the handlers use.
    server.listen_after_bind();
}

}  // namespace

int main(int argc, char** argv) {
    // Without this, writing to a connection that the client has closed could end the whole
    // process; now the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    CLI::App parser("Serves everything that a launch talks to, on loopback, and prints each request.",
                    "orvi-devserver");
    DeclareFlags(parser, options);
    // The macro itself returns from `main`, both on a mistake in the flags and after printing the
    // help.
    CLI11_PARSE(parser, argc, argv);
    try {
        Serve(options);
    } catch (const std::exception& error) {
        std::cerr << "orvi-devserver: " << error.what() << '\n';
        return 1;
    }
}
