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

/// The child's network, and the one at the far end of its pair of devices.
int nearNetwork = -1, farNetwork = -1;

/// Runs the system's network tool with `arguments`, in the calling thread's network.
bool Ip(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "ip");
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const pid_t tool = fork();
    if (tool < 0) return false;
    if (tool == 0) {
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp("ip", pointers.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(tool, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Address(const std::string& address, const char* device) {
    const bool v6 = address.find(':') != std::string::npos;
    // An IPv6 address is usable at once, without waiting to learn that no other device holds it.
    return v6 ? Ip({"-6", "address", "add", address, "dev", device, "nodad"})
              : Ip({"address", "add", address, "dev", device});
}

/// Makes the far network and its link to the child's; the thread ends in the child's.
bool JoinFarNetwork(const OwnNetwork& network) {
    nearNetwork = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (nearNetwork < 0 || unshare(CLONE_NEWNET) != 0) return false;
    farNetwork = open("/proc/thread-self/ns/net", O_RDONLY);  // the tool names it by its descriptor
    bool joined = farNetwork >= 0 && RaiseLoopback({}) && setns(nearNetwork, CLONE_NEWNET) == 0 &&
                  Ip({"link", "add", "near0", "type", "veth", "peer", "name", "far0", "netns",
                      fmt::format("/proc/self/fd/{}", farNetwork)});
    for (const std::string& address : network.nearEnd) joined = joined && Address(address, "near0");
    joined = joined && Ip({"link", "set", "near0", "up"}) && setns(farNetwork, CLONE_NEWNET) == 0;
    for (const std::string& address : network.farEnd) joined = joined && Address(address, "far0");
    return joined && Ip({"link", "set", "far0", "up"}) && setns(nearNetwork, CLONE_NEWNET) == 0;
}

int StatusOf(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

void InFarNetwork(const std::function<void()>& work) {
    ASSERT_GE(farNetwork, 0) << "no far network was made";
    ASSERT_EQ(setns(farNetwork, CLONE_NEWNET), 0) << std::strerror(errno);
    work();
    ASSERT_EQ(setns(nearNetwork, CLONE_NEWNET), 0) << std::strerror(errno);
}

int InNetworkOfItsOwn(const std::function<void()>& body, const OwnNetwork& network) {
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child > 0) return StatusOf(child);
    if (!Unshare(CLONE_NEWNET | (network.ownMounts ? CLONE_NEWNS : 0)) || !RaiseLoopback(network.addresses) ||
        (!network.farEnd.empty() && !JoinFarNetwork(network)))
        _exit(77);
    body();
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

// The namespace is for the children of the process that makes it, not for that process.
int InPidNamespaceOfItsOwn(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child > 0) return StatusOf(child);
    if (!Unshare(CLONE_NEWPID)) _exit(77);
    const pid_t first = fork();
    if (first < 0) _exit(77);
    if (first > 0) _exit(StatusOf(first));
    body();
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace Testing
