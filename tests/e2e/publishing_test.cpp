// Publishing an update as the README tells it, in a fresh clone of the repository.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "support/demo.h"
#include "support/loopback.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace testing;
using Testing::Process;
namespace fs = std::filesystem;

namespace {

/// A port of loopback that nothing uses now, for TCP or UDP.
std::uint16_t FreePort(int type) {
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    try {
        const std::uint16_t port = Testing::BindToLoopback(socket);
        close(socket);
        return port;
    } catch (...) {
        close(socket);
        throw;
    }
}

/// The commands of the README's section on publishing, in order, each as one line.
std::vector<std::string> PublishingCommands(const std::string& readme) {
    const std::size_t start = readme.find("\n## Publishing an update");
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    std::vector<std::string> commands;
    bool continued = false;
    for (const std::string_view line : Split(section, '\n')) {
        if (!line.starts_with("    ")) continue;  // the text of a list item is indented by three
        const std::string_view command = Trim(line);
        if (continued) {
            commands.back() += " " + std::string(command);
        } else {
            commands.emplace_back(command);
        }
        continued = commands.back().ends_with(" \\");
        if (continued) commands.back().resize(commands.back().size() - 2);
    }
    return commands;
}

struct PublishingTest : Test {
    // What a newcomer has after `./run --prepare`, but with the programs and the demo of this build, so that
    // nothing is built twice.
    PublishingTest() {
        Process git({"git", "clone", "--quiet", ORVI_SOURCE_DIR, repository});
        if (git.Wait() != 0) throw std::runtime_error(git.Errors());
        fs::create_directory(repository / "build");
        fs::create_directory_symlink(ORVI_BUILD_DIR, repository / "build/release");
        fs::copy(ORVI_BUILD_DIR "/demo", demo, fs::copy_options::recursive);
        UseFreePorts();
    }

    /// Points the copy's application at free ports in place of its own, which a server of the README's, or
    /// of another run of the tests, may hold: a server started as the README has it then takes those.
    void UseFreePorts() const {
        const fs::path settings = demo / "app/settings.json",
                       config = demo / "app/resources/ClientConfig.json";
        // "127.0.0.1:18123", and "127.0.0.1:18080" of "http://127.0.0.1:18080".
        const std::string timeServer =
            ParseJson(ReadFileText(settings)).at("timeServers").at(0).get<std::string>();
        const std::string address = ParseJson(ReadFileText(config))
                                        .at("serverList")
                                        .at(0)
                                        .at("commonServerAddress")
                                        .get<std::string>();
        const std::size_t start = address.find("://") + 3;
        const std::string server = address.substr(start, address.find('/', start) - start);
        const std::string host = server.substr(0, server.find(':'));
        const std::string freeServer = fmt::format("{}:{}", host, FreePort(SOCK_STREAM));
        const std::string freeTimeServer = fmt::format("{}:{}", host, FreePort(SOCK_DGRAM));
        for (const fs::path& file : {settings, config}) {
            Testing::WriteFile(file, ReplaceAll(ReplaceAll(ReadFileText(file), server, freeServer),
                                                timeServer, freeTimeServer));
        }
    }

    /// Runs a command of the README in a shell that has followed its first two, which set the path and the
    /// folder. Without a display.
    Process Shell(const std::string& command) const { return Process(ShellCommand(command), noDisplay); }

    /// The same, in the background, for a server on the ports that the copy's application names. Those were
    /// free when they were chosen, but another process may have taken one since: the server then says so and
    /// ends, and is started again on others. What `Shipped()` gave as the server started is kept in
    /// `shippedBeforeServer`.
    std::unique_ptr<Process> StartServer(const std::string& command) {
        for (int tries = 0;; ++tries) {
            shippedBeforeServer = Shipped();
            auto server = std::make_unique<Process>(ShellCommand(command), noDisplay);
            const fs::path log = demo / "server.log";
            const bool answered = Testing::Eventually([&] {
                return server->ExitStatus() ||
                       (fs::exists(log) && Testing::ReadWholeLines(log).starts_with("listening at"));
            });
            const bool portTaken =
                answered && server->ExitStatus() &&
                server->Errors().find("the application's addresses name it") != std::string::npos;
            if (!portTaken || tries == 4) return server;
            UseFreePorts();
        }
    }

    /// The application to ship.
    std::string Shipped() const {
        return ReadFileText(demo / "app/settings.json") +
               ReadFileText(demo / "app/resources/ClientConfig.json");
    }

    std::vector<std::string> ShellCommand(const std::string& command) const {
        return {"bash", "-c",
                fmt::format("cd '{}' && {} && {} && exec {}", repository.string(), commands.at(0),
                            commands.at(1), command)};
    }

    std::string NewsFile() const {
        return demo / "content/DefaultPackage/Assets/ResourcesRoot/Text/news.html";
    }

    Testing::TempDir folder;
    fs::path repository = folder / "clone";
    fs::path demo = repository / "build/demo";
    std::vector<std::string> commands;
    std::string shippedBeforeServer;
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};
};

TEST_F(PublishingTest, TheReadmesStepsBringAChangedPackageToThePlayerAndRefuseToChangeItsVersion) {
    commands = PublishingCommands(ReadFileText(repository / "README.md"));
    ASSERT_THAT(commands, ElementsAre("export PATH=$PWD/build/release/bin:$PATH", "cd build/demo",
                                      "orvi-pack keygen --out keys",
                                      "orvi-pack build --key keys/private.pem --package DefaultPackage "
                                      "--version 3 --src content/DefaultPackage --out cdn",
                                      "orvi-devserver --app app --cdn cdn --free-ports >server.log &",
                                      "orvi-launcher --app app --data data"));
    const std::string& keygen = commands[2];
    const std::string& pack = commands[3];
    const std::string server = ReplaceAll(commands[4], " &", "");  // in the background of the test instead
    const std::string& launcher = commands[5];

    // The demo made its keys, and its packages are signed with them.
    const std::string key = ReadFileText(demo / "keys/private.pem");
    Process keys = Shell(keygen);
    EXPECT_EQ(keys.Wait(), 1);
    EXPECT_THAT(keys.Errors(), HasSubstr("keys/private.pem exists"));
    EXPECT_EQ(ReadFileText(demo / "keys/private.pem"), key);

    Testing::WriteFile(NewsFile(), "<p>Double coins all weekend</p>");
    Process packing = Shell(pack);
    ASSERT_EQ(packing.Wait(), 0) << packing.Errors();

    const std::unique_ptr<Process> serving = StartServer(server);
    ASSERT_FALSE(serving->ExitStatus()) << serving->Errors();
    const fs::path serverLog = demo / "server.log";
    ASSERT_TRUE(Testing::ReadWholeLines(serverLog).starts_with("listening at")) << serving->Errors();
    // As in every launch of these tests, the memory that the device reports does not depend on the machine.
    Process playing = Shell(launcher + " --memory-mb 4096");
    ASSERT_EQ(playing.Wait(), 0);
    EXPECT_THAT(playing.Errors(), AllOf(HasSubstr("GameClient ready build=2"), Not(HasSubstr("[error]"))));
    EXPECT_THAT(playing.Output(), HasSubstr("Double coins all weekend"));
    EXPECT_THAT(Testing::ReadWholeLines(serverLog), HasSubstr("200 GET /cdn/DefaultPackage-3.manifest\n"));
    // The application to ship keeps its addresses, however the server chose its ports.
    EXPECT_EQ(Shipped(), shippedBeforeServer);

    Testing::WriteFile(NewsFile(), "<p>Triple coins all weekend</p>");
    Process changing = Shell(pack);
    EXPECT_EQ(changing.Wait(), 1);
    EXPECT_THAT(changing.Errors(), HasSubstr("choose a new version"));
    EXPECT_EQ(ReadFileText(demo / "cdn/DefaultPackage.version"), "3");
}

TEST(RunScriptTest, HelpPrintsItsOwnUsageAndStartsNothing) {
    // Steps that leave a mark, in place of the real ones.
    const Testing::TempDir folder;
    fs::copy_file(ORVI_SOURCE_DIR "/run", folder / "run");
    for (const char* step : {"install-packages", "build", "make-demo"}) {
        Testing::WriteFile(folder / "scripts" / step, "#!/bin/sh\ntouch \"$(dirname \"$0\")/../started\"\n");
        fs::permissions(folder / "scripts" / step, fs::perms::owner_all);
    }
    for (const std::vector<std::string>& flags :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--headless", "--help"}}) {
        std::vector<std::string> command{"bash", folder / "run"};
        command.insert(command.end(), flags.begin(), flags.end());
        Process run(command);
        EXPECT_EQ(run.Wait(), 0) << flags.back();
        EXPECT_THAT(run.Output(), AllOf(StartsWith("Usage: ./run"), HasSubstr("--prepare"),
                                        HasSubstr("goes to the launcher")));
        EXPECT_FALSE(fs::exists(folder / "started")) << flags.back();
    }
}

TEST(JsonMistakeTest, IsReportedAlikeByTheServerAndTheLauncherWithTheFile) {
    const Testing::Demo demo;
    const auto startServer = [&] {
        return Process(
            {Testing::ProgramPath("orvi-devserver"), "--app", demo.app, "--cdn", demo.cdn, "--free-ports"});
    };
    const auto withoutProgram = [](const std::string& line) { return line.substr(line.find(": ") + 2); };

    // The key pasted as it stands in public.pem, with its newlines.
    const fs::path settings = demo.app / "settings.json";
    const std::string key = ReadFileText(demo.folder / "keys/public.pem");
    Testing::WriteFile(settings, ReplaceAll(ReadFileText(settings), DumpJson(key), '"' + key + '"'));
    Process server = startServer();
    Process launcher({Testing::ProgramPath("orvi-launcher"), "--app", demo.app, "--data",
                      demo.folder / "data", "--headless"});
    EXPECT_EQ(server.Wait(), 1);
    EXPECT_EQ(launcher.Wait(), 2);
    EXPECT_THAT(launcher.Errors(),
                StartsWith("orvi-launcher: " + settings.string() + ": malformed JSON at line"));
    EXPECT_EQ(withoutProgram(server.Errors()), withoutProgram(launcher.Errors()));

    const fs::path config = demo.app / "resources/ClientConfig.json";
    Testing::WriteFile(config, ReplaceAll(ReadFileText(config), "]", ""));
    Process again = startServer();
    EXPECT_EQ(again.Wait(), 1);
    EXPECT_THAT(again.Errors(),
                StartsWith("orvi-devserver: " + config.string() + ": malformed JSON at line"));
}

TEST(LauncherHelpTest, NamesTheCommandsOfStandardInput) {
    Process help({Testing::ProgramPath("orvi-launcher"), "--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_THAT(help.Output(),
                AllOf(HasSubstr("--headless"), HasSubstr("\n  click TEXT "), HasSubstr("\n  shot FILE.png "),
                      HasSubstr("\n  focus on|off "), HasSubstr("\n  quit ")));
}

}  // namespace
