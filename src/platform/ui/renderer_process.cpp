#include "platform/ui/renderer_process.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/net/little_endian.h"

namespace Platform::PageLoading {
namespace {

constexpr int childChannel = 3;
/// Enough for most pages' bitmaps at once.
constexpr int channelBuffer = 4 << 20;

/// A spawn's file actions and attributes, and the release of both.
struct SpawnSetup {
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

Failure SystemError(const char* what, int error = errno) {
    return Failure(fmt::format("{}: {}", what, std::generic_category().message(error)));
}

/// A descriptor of the child's moved out of the way of those that the child's are moved to.
void MoveAbove(Descriptor& child, int lowest, const char* what) {
    if (child.number >= lowest) return;
    const int moved = fcntl(child.number, F_DUPFD_CLOEXEC, lowest);
    if (moved < 0) throw SystemError(fmt::format("the page renderer's {} cannot be moved", what).c_str());
    close(child.number);
    child.number = moved;
}

/// A child that has not been waited for, so that its number is still its own.
void KillAndWait(pid_t id) {
    kill(id, SIGKILL);
    while (waitpid(id, nullptr, 0) < 0 && errno == EINTR) {
    }
}

/// The launcher's environment, down to what finding fonts needs, the clock's zone, and in the sanitizers'
/// builds their options: the rest (addresses, tokens, the display) is nothing for a page to see.
std::vector<std::string> RendererEnvironment() {
    static constexpr std::string_view kept[] = {
        "HOME",
        "XDG_CONFIG_HOME",
        "XDG_CACHE_HOME",
        "XDG_DATA_HOME",
        "FONTCONFIG_FILE",
        "FONTCONFIG_PATH",
        "FONTCONFIG_SYSROOT",
        "FC_LANG",
        "LANG",
        "LC_ALL",
        "LC_CTYPE",
        "TZ",
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        "ASAN_OPTIONS",
        "UBSAN_OPTIONS",
        "TSAN_OPTIONS",
#endif
    };
    std::vector<std::string> variables;
    for (const std::string_view name : kept) {
        if (const char* const value = std::getenv(std::string(name).c_str()))
            variables.push_back(fmt::format("{}={}", name, value));
    }
    return variables;
}

std::string HowItEnded(int status) {
    if (!WIFSIGNALED(status)) return fmt::format("ended with status {}", WEXITSTATUS(status));
    const char* const name = sigdescr_np(WTERMSIG(status));
    return fmt::format("ended by signal {} ({})", WTERMSIG(status), name ? name : "unknown");
}

}  // namespace

RendererProcess::RendererProcess() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw SystemError("the page renderer's channel cannot be made");
    Descriptor own{ends[0]}, child{ends[1]};
    // Its standard error is a pipe of its own, which it can only write: nothing of the launcher's terminal or
    // log reaches it.
    if (pipe2(ends, O_CLOEXEC) != 0) throw SystemError("the page renderer's log cannot be made");
    Descriptor logged{ends[0]}, childLog{ends[1]};
    MoveAbove(child, childChannel + 1, "channel");
    MoveAbove(childLog, childChannel + 1, "log");
    if (fcntl(own.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's channel");
    if (fcntl(logged.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's log");
    m_log = std::make_unique<ProgramLog>(logged.number);
    logged.number = -1;
    for (const int end : {own.number, child.number}) {
        setsockopt(end, SOL_SOCKET, SO_SNDBUF, &channelBuffer, sizeof channelBuffer);
        setsockopt(end, SOL_SOCKET, SO_RCVBUF, &channelBuffer, sizeof channelBuffer);
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, child.number, childChannel);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, childLog.number, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, childChannel + 1);
    // Out of every folder of the player's, the one that the launcher was started from included.
    posix_spawn_file_actions_addchdir_np(&setup.actions, "/");
    // It starts with every signal at its default and none blocked, whatever this thread has arranged.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = PageRenderer::ProgramPath().string();
    std::string parent = std::to_string(getpid());
    char* const arguments[] = {program.data(), parent.data(), nullptr};
    std::vector<std::string> variables = RendererEnvironment();
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const int error =
        posix_spawn(&id, program.c_str(), &setup.actions, &setup.attributes, arguments, environment.data());
    if (error != 0) {
        id = 0;
        throw SystemError(fmt::format("{} cannot be started", program).c_str(), error);
    }
    channel = std::exchange(own.number, -1);
}

void RendererProcess::Reap() {
    if (!m_reaped) KillAndWait(id);
    m_reaped = true;
    m_log->Drain();
    m_log->EndPage();
}

void RendererProcess::WaitUntilReadable(Deadline deadline, const std::string& awaited) const {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw Failure(fmt::format("failed {}", awaited));
        pollfd polled[] = {{.fd = channel, .events = POLLIN}, {.fd = m_log->Descriptor(), .events = POLLIN}};
        const int ready = poll(polled, 2, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) throw SystemError("cannot be heard");
        if (ready <= 0) continue;
        if (polled[1].revents != 0) m_log->Drain();
        if (polled[0].revents != 0) return;
    }
}

void RendererProcess::Write(std::vector<ByteView> pieces, Deadline deadline) const {
    std::vector<iovec> batch;
    batch.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
    for (std::size_t next = 0; next < pieces.size();) {
        if (stopping.stop_requested()) throw Stopped();
        batch.clear();
        for (std::size_t i = next; i < pieces.size() && batch.size() < IOV_MAX; ++i)
            batch.push_back({const_cast<std::uint8_t*>(pieces[i].data()), pieces[i].size()});
        msghdr message{};
        message.msg_iov = batch.data();
        message.msg_iovlen = batch.size();
        const ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            auto left = static_cast<std::size_t>(sent);
            for (; next < pieces.size() && left >= pieces[next].size(); ++next) left -= pieces[next].size();
            if (left > 0) pieces[next] = pieces[next].subspan(left);
            continue;
        }
        if (errno == EINTR) continue;
        if (stopping.stop_requested()) throw Stopped();
        if (errno != EAGAIN) throw Failure("stopped reading its request");
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd polled[] = {{.fd = channel, .events = POLLOUT}, {.fd = m_log->Descriptor(), .events = POLLIN}};
        if (left <= 0 || poll(polled, 2, static_cast<int>(left)) == 0)
            throw Failure(fmt::format("failed to read its request within {}", Seconds(m_limits.answer)));
        if (polled[1].revents != 0) m_log->Drain();
    }
}

std::size_t RendererProcess::ReadSome(std::uint8_t* into, std::size_t most, Deadline deadline,
                                      const std::string& awaited) const {
    for (;;) {
        if (stopping.stop_requested()) throw Stopped();
        WaitUntilReadable(deadline, awaited);
        const ssize_t got = recv(channel, into, most, 0);
        if (got == 0) {
            if (stopping.stop_requested()) throw Stopped();
            throw Closed();
        }
        if (got > 0) return static_cast<std::size_t>(got);
        if (errno != EINTR && errno != EAGAIN) throw SystemError("cannot be heard");
    }
}

void RendererProcess::Read(std::uint8_t* into, std::size_t count, Deadline deadline,
                           const std::string& awaited) const {
    for (std::size_t done = 0; done < count;) done += ReadSome(into + done, count - done, deadline, awaited);
}

Received RendererProcess::ReadFrame(std::size_t largest, Deadline deadline,
                                    const std::string& awaited) const {
    std::uint8_t header[4];
    Read(header, sizeof header, deadline, awaited);
    // The length is checked before the room for the body is made. That room takes memory only as the body
    // fills it.
    const auto length = ReadLittleEndian<std::uint32_t>(header);
    if (length > largest)
        throw Failure(fmt::format("announced {} bytes, more than the {} allowed", length, largest));
    Received frame{.bytes = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[length]), .size = length};
    Read(frame.bytes.get(), frame.size, deadline, awaited);
    return frame;
}

std::string RendererProcess::Stop(bool ending) {
    if (m_reaped) return "had ended";
    int status = 0;
    // A program that closes its channel as it dies needs a moment more before it can be waited for.
    const auto grace = Clock::now() + std::chrono::milliseconds(ending ? 200 : 0);
    for (;;) {
        if (waitpid(id, &status, WNOHANG) == id) {
            m_reaped = true;
            return HowItEnded(status);
        }
        if (Clock::now() >= grace || stopping.stop_requested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Reap();
    return "was stopped";
}

}  // namespace Platform::PageLoading
