// What a page's files may come from, in a network of the test's own in which the loopback device also holds
// a public address: a page there reaches nothing of this machine, directly, by a redirect or from the view's
// cache, while a page on loopback reaches both.

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ui/page_renderer.h"
#include "support/http_test_server.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace Testing;

namespace {

constexpr const char* publicAddress = "203.0.113.7";

/// Runs `body` in a child process with a network of its own (and a user of its own unless it is root), whose
/// loopback device, up, also holds `publicAddress`. Gives the child's status: 0 when `body` raised no
/// failure, 77 when the system allows no such process.
int InNetworkOfItsOwn(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const auto write = [](const char* file, const std::string& text) {
        const int descriptor = open(file, O_WRONLY);
        const bool written = descriptor >= 0 && ::write(descriptor, text.data(), text.size()) ==
                                                    static_cast<ssize_t>(text.size());
        if (descriptor >= 0) close(descriptor);
        return written;
    };
    const uid_t user = getuid();
    const gid_t group = getgid();
    // Root needs no user of its own for it, which a process of several threads cannot have: a
    // ThreadSanitizer build's child has a thread of the sanitizer's beside its own.
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
        if (!write("/proc/self/setgroups", "deny") ||
            !write("/proc/self/uid_map", fmt::format("0 {} 1", user)) ||
            !write("/proc/self/gid_map", fmt::format("0 {} 1", group)))
            _exit(77);
    }
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    ifreq alias{};
    std::strcpy(alias.ifr_name, "lo:1");
    sockaddr_in address{.sin_family = AF_INET};
    inet_pton(AF_INET, publicAddress, &address.sin_addr);
    std::memcpy(&alias.ifr_addr, &address, sizeof address);
    if (control < 0 || ioctl(control, SIOCSIFFLAGS, &loopback) != 0 ||
        ioctl(control, SIOCSIFADDR, &alias) != 0)
        _exit(77);
    close(control);
    body();
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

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
    const int status = InNetworkOfItsOwn([] {
        CountingServer near("127.0.0.1"), far(publicAddress);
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
    });
    if (status == 77) GTEST_SKIP() << "no network of the test's own can be made here";
    EXPECT_EQ(status, 0);
}

}  // namespace
