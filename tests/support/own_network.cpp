#include "support/own_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Testing {
namespace {

bool WriteTo(const char* file, const std::string& text) {
    const int descriptor = open(file, O_WRONLY | O_CLOEXEC);
    const bool written =
        descriptor >= 0 && write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (descriptor >= 0) close(descriptor);
    return written;
}

/// In the child. Root needs no user of its own, which a process of several threads could not have: a
/// ThreadSanitizer build's child has a thread of the sanitizer's beside its own.
bool Unshare(int namespaces) {
    if (unshare(namespaces) == 0) return true;
    const uid_t user = getuid();
    const gid_t group = getgid();
    return unshare(CLONE_NEWUSER | namespaces) == 0 && WriteTo("/proc/self/setgroups", "deny") &&
           WriteTo("/proc/self/uid_map", fmt::format("0 {} 1", user)) &&
           WriteTo("/proc/self/gid_map", fmt::format("0 {} 1", group));
}

/// The new network's loopback device is down, and holds only 127.0.0.1.
bool RaiseLoopback(const std::vector<std::string>& addresses) {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) return false;
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    bool raised = ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    for (std::size_t i = 0; raised && i < addresses.size(); ++i) {
        ifreq alias{};
        const std::string name = fmt::format("lo:{}", i + 1);
        std::strncpy(alias.ifr_name, name.c_str(), IFNAMSIZ - 1);
        sockaddr_in address{.sin_family = AF_INET};
        raised = inet_pton(AF_INET, addresses[i].c_str(), &address.sin_addr) == 1;
        std::memcpy(&alias.ifr_addr, &address, sizeof address);
        raised = raised && ioctl(control, SIOCSIFADDR, &alias) == 0;
    }
    close(control);
    return raised;
}

}  // namespace

int InNetworkOfItsOwn(const std::function<void()>& body, const OwnNetwork& network) {
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (!Unshare(CLONE_NEWNET | (network.ownMounts ? CLONE_NEWNS : 0)) || !RaiseLoopback(network.addresses))
        _exit(77);
    body();
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace Testing
