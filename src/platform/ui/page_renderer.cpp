#include "platform/ui/page_renderer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <system_error>

#include "platform/engine/main_thread.h"
#include "platform/net/little_endian.h"

namespace Platform {
namespace {

using namespace PageProtocol;

constexpr int childChannel = 3;

std::runtime_error SystemError(const char* what, int error = errno) {
    return std::runtime_error(fmt::format("{}: {}", what, std::generic_category().message(error)));
}

/// Closes whatever it holds when it goes.
struct Descriptor {
    ~Descriptor() {
        if (number >= 0) close(number);
    }
    int number = -1;
};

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

/// The program has closed its end, so it is most likely ending.
struct Closed : std::runtime_error {
    Closed() : std::runtime_error("closed its channel") {}
};

std::string HowItEnded(int status) {
    if (!WIFSIGNALED(status)) return fmt::format("ended with status {}", WEXITSTATUS(status));
    const char* const name = sigdescr_np(WTERMSIG(status));
    return fmt::format("ended by signal {} ({})", WTERMSIG(status), name ? name : "unknown");
}

}  // namespace

std::filesystem::path PageRenderer::ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvi-page-renderer";
}

PageRenderer::PageRenderer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw SystemError("the page renderer's channel cannot be made");
    Descriptor own{ends[0]}, child{ends[1]};
    // Out of the way of the descriptors that the child's are moved to.
    if (child.number <= childChannel) {
        const int moved = fcntl(child.number, F_DUPFD_CLOEXEC, childChannel + 1);
        if (moved < 0) throw SystemError("the page renderer's channel cannot be moved");
        close(child.number);
        child.number = moved;
    }
    if (fcntl(own.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's channel");

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, child.number, childChannel);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, childChannel + 1);
    // It starts with every signal at its default and none blocked, whatever this thread has arranged.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = ProgramPath().string();
    std::string parent = std::to_string(getpid());
    char* const arguments[] = {program.data(), parent.data(), nullptr};
    const int error =
        posix_spawn(&m_id, program.c_str(), &setup.actions, &setup.attributes, arguments, environ);
    if (error != 0) {
        m_id = 0;
        throw SystemError(fmt::format("{} cannot be started", program).c_str(), error);
    }
    m_channel = std::exchange(own.number, -1);
}

PageRenderer::~PageRenderer() {
    // Wakes a worker that waits, which then stops the program itself.
    shutdown(m_channel, SHUT_RDWR);
    if (m_worker.joinable()) m_worker.join();
    Stop(false);
    close(m_channel);
}

std::shared_ptr<PageRenderer::Exchange> PageRenderer::Ask(PageProtocol::Request request) {
    if (m_worker.joinable()) m_worker.join();
    auto exchange = std::make_shared<Exchange>();
    m_worker = std::thread([this, weak = std::weak_ptr(exchange), mainThread = GetMainThread(),
                            request = std::move(request)]() mutable {
        std::optional<Answer> answer;
        std::string failure;
        if (m_failed) {
            failure = "the page renderer has stopped";
        } else {
            try {
                answer = Talk(request);
            } catch (const std::runtime_error& error) {
                m_failed = true;
                const std::string ending = Stop(dynamic_cast<const Closed*>(&error) != nullptr);
                failure = fmt::format("the page renderer {}; it {}", error.what(), ending);
            }
        }
        mainThread->Post([weak, answer = std::move(answer), failure = std::move(failure)]() mutable {
            const auto exchange = weak.lock();
            if (!exchange) return;
            if (!answer) return exchange->Fail(failure);
            exchange->answer = std::move(*answer);
            exchange->Succeed();
        });
    });
    return exchange;
}

Answer PageRenderer::Talk(const Request& request) {
    if (!m_ready) {
        const Bytes hello = ReadFrame(ready.size(), std::chrono::steady_clock::now() + startLimit,
                                      fmt::format("to start within {} s", startLimit.count()).c_str());
        if (AsText(hello) != ready)
            throw std::runtime_error("started with something other than its greeting");
        m_ready = true;
    }
    const Deadline deadline = std::chrono::steady_clock::now() + answerLimit;
    Write(Frame(EncodeRequest(request)), deadline);
    const Bytes answer = ReadFrame(LargestAnswer(request), deadline,
                                   fmt::format("to answer within {} s", answerLimit.count()).c_str());
    try {
        return DecodeAnswer(answer, request);
    } catch (const std::exception& error) {
        throw std::runtime_error(fmt::format("answered nonsense ({})", error.what()));
    }
}

void PageRenderer::WaitUntilReadable(Deadline deadline, const char* awaited) const {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) throw std::runtime_error(fmt::format("failed {}", awaited));
        pollfd channel{.fd = m_channel, .events = POLLIN};
        const int ready = poll(&channel, 1, static_cast<int>(left));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw SystemError("cannot be heard");
    }
}

void PageRenderer::Write(ByteView bytes, Deadline deadline) const {
    while (!bytes.empty()) {
        const ssize_t sent = send(m_channel, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) throw std::runtime_error("stopped reading its request");
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd channel{.fd = m_channel, .events = POLLOUT};
        if (left <= 0 || poll(&channel, 1, static_cast<int>(left)) == 0)
            throw std::runtime_error(
                fmt::format("failed to read its request within {} s", answerLimit.count()));
    }
}

Bytes PageRenderer::ReadFrame(std::size_t largest, Deadline deadline, const char* awaited) const {
    Bytes frame(4);
    std::size_t filled = 0;
    bool sized = false;
    while (filled < frame.size()) {
        WaitUntilReadable(deadline, awaited);
        const ssize_t got = recv(m_channel, frame.data() + filled, frame.size() - filled, 0);
        if (got == 0) throw Closed();
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw SystemError("cannot be heard");
        }
        filled += static_cast<std::size_t>(got);
        if (!sized && filled == 4) {
            // The length is checked before the room for the body is made.
            const auto length = ReadLittleEndian<std::uint32_t>(frame);
            if (length > largest)
                throw std::runtime_error(
                    fmt::format("announced {} bytes, more than the {} allowed", length, largest));
            sized = true;
            frame.assign(length, 0);
            filled = 0;
        }
    }
    return frame;
}

std::string PageRenderer::Stop(bool ending) {
    if (m_reaped) return "had ended";
    int status = 0;
    // A program that closes its channel as it dies needs a moment more before it can be waited for.
    const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(ending ? 200 : 0);
    for (;;) {
        if (waitpid(m_id, &status, WNOHANG) == m_id) {
            m_reaped = true;
            return HowItEnded(status);
        }
        if (std::chrono::steady_clock::now() >= grace) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(m_id, SIGKILL);  // it has not been waited for, so the process is still this one
    while (waitpid(m_id, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    return "was stopped";
}

}  // namespace Platform
