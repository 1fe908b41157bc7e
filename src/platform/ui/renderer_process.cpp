#include "platform/ui/renderer_process.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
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

#include "platform/core/log.h"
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

/// Signals that the program turns into its end with status 128 + the signal when it is the first process of
/// a PID namespace of its own, which the kernel spares every signal that it does not handle: an abort, and
/// its processor time running out.
constexpr int endedByHandler = 128;
constexpr int handledSignals[] = {SIGABRT, SIGXCPU};

std::string HowItEnded(int status, bool inRooms) {
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (inRooms && WIFEXITED(status) &&
        std::ranges::find(handledSignals, WEXITSTATUS(status) - endedByHandler) != std::end(handledSignals))
        signal = WEXITSTATUS(status) - endedByHandler;
    if (signal == 0) return fmt::format("ended with status {}", WEXITSTATUS(status));
    const char* const name = sigdescr_np(signal);
    return fmt::format("ended by signal {} ({})", signal, name ? name : "unknown");
}

// ---- Rooms of its own: its user, PID, network and mount namespaces ----

/// The user outside its namespace that the program is when the launcher runs as root: nobody, in whose name
/// a limit on tasks binds, and who owns no file of the player's.
constexpr uid_t roomsUser = 65534;
constexpr gid_t roomsGroup = 65534;

/// What the child needs before it runs the program, all of it made before the clone: the child may only make
/// system calls. Its descriptors lie above 3.
struct ChildPlan {
    int channel, log, nothingIn, nothingOut;
    /// Readable once its user and group maps are written, by a byte; else closed.
    int mapped;
    /// Written with the number of the error if the program cannot be run; closed by its start.
    int failed;
    /// Whether it changes to its namespace's root, which is another user than the launcher outside it.
    bool becomesRoot;
    const char* program;
    char* const* arguments;
    char* const* environment;
};

/// The clone's child, before the program runs. It makes system calls alone, by `syscall`: neither the
/// sanitizers' wrappers nor the C library's, which may take locks that another of the launcher's threads held
/// at the clone, nor code that a sanitizer instruments.
__attribute__((no_sanitize("address", "thread", "undefined"))) int StartChild(void* argument) {
    const ChildPlan& plan = *static_cast<const ChildPlan*>(argument);
    const auto fail = [&](long error) {
        const int number = static_cast<int>(error);
        syscall(SYS_write, plan.failed, &number, sizeof number);
        syscall(SYS_exit_group, 127);
        return 127;
    };
    char byte = 0;
    if (syscall(SYS_read, plan.mapped, &byte, 1) != 1) return fail(ECHILD);
    if (plan.becomesRoot) {
        // No group of root's outside, and root inside, which is nobody outside.
        if (syscall(SYS_setgroups, 0, nullptr) != 0 || syscall(SYS_setresgid, 0, 0, 0) != 0 ||
            syscall(SYS_setresuid, 0, 0, 0) != 0)
            return fail(errno);
    }
    const std::pair<int, int> moves[] = {{plan.channel, childChannel},
                                         {plan.nothingIn, STDIN_FILENO},
                                         {plan.nothingOut, STDOUT_FILENO},
                                         {plan.log, STDERR_FILENO}};
    for (const auto& [from, to] : moves) {
        if (syscall(SYS_dup3, from, to, 0) != to) return fail(errno);
    }
    // The rest go at its start, `failed` with them.
    if (syscall(SYS_close_range, childChannel + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) return fail(errno);
    if (syscall(SYS_chdir, "/") != 0) return fail(errno);
    // Every signal at its default, then none blocked: the launcher blocked them all for the clone.
    struct {
        void (*handler)(int);
        unsigned long flags;
#ifdef __x86_64__
        void (*restorer)();
#endif
        std::uint64_t mask;
    } byDefault{};
    byDefault.handler = SIG_DFL;
    for (int signal = 1; signal < 65; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof byDefault.mask);
    }
    const std::uint64_t none = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    syscall(SYS_execve, plan.program, plan.arguments, plan.environment);
    return fail(errno);
}

/// Writes one of /proc/ID's files, whole.
bool WriteProcess(pid_t id, const char* file, const std::string& text) {
    const Descriptor opened{open(fmt::format("/proc/{}/{}", id, file).c_str(), O_WRONLY | O_CLOEXEC)};
    return opened.number >= 0 && write(opened.number, text.data(), text.size()) == std::ssize(text);
}

/// A descriptor of the parent's own, above those that the child moves its own to.
int OpenAbove(const char* path, int flags) {
    Descriptor opened{open(path, flags | O_CLOEXEC)};
    if (opened.number < 0) throw SystemError(fmt::format("{} cannot be opened", path).c_str());
    MoveAbove(opened, childChannel + 1, path);
    return std::exchange(opened.number, -1);
}

/// Starts the program in namespaces of its own, as the user that `ChildPlan::becomesRoot` tells. Gives its
/// id, or 0 with why not in `error` where the kernel refuses them.
pid_t StartInRooms(ChildPlan plan, std::string& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw SystemError("the page renderer's start");
    Descriptor mappedOut{ends[0]}, mappedIn{ends[1]};
    if (pipe2(ends, O_CLOEXEC) != 0) throw SystemError("the page renderer's start");
    Descriptor failedOut{ends[0]}, failedIn{ends[1]};
    for (Descriptor* moved : {&mappedOut, &failedIn}) MoveAbove(*moved, childChannel + 1, "start");
    plan.mapped = mappedOut.number;
    plan.failed = failedIn.number;
    plan.becomesRoot = geteuid() == 0;

    // The child's stack: it runs on a copy of the launcher's memory, which this is part of.
    constexpr std::size_t stackSize = 64 << 10;
    void* const stack =
        mmap(nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) throw SystemError("the page renderer's start");
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t id = clone(StartChild, static_cast<char*>(stack) + stackSize,
                           CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWNS | SIGCHLD, &plan);
    const int cloneError = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    munmap(stack, stackSize);
    if (id < 0) {
        error = fmt::format("the kernel gives it no namespaces of its own ({})", std::strerror(cloneError));
        return 0;
    }
    close(std::exchange(mappedOut.number, -1));
    close(std::exchange(failedIn.number, -1));

    // Root inside, which is the launcher's user outside, or nobody for a launcher run by root.
    const uid_t user = plan.becomesRoot ? roomsUser : geteuid();
    const gid_t group = plan.becomesRoot ? roomsGroup : getegid();
    const bool mapped = (plan.becomesRoot || WriteProcess(id, "setgroups", "deny")) &&
                        WriteProcess(id, "uid_map", fmt::format("0 {} 1", user)) &&
                        WriteProcess(id, "gid_map", fmt::format("0 {} 1", group));
    const int mapError = errno;
    if (mapped) (void)!write(mappedIn.number, "", 1);
    int childError = 0;
    ssize_t got = 0;
    do {
        got = read(failedOut.number, &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (mapped && got == 0) return id;
    KillAndWait(id);
    if (!mapped) {
        error = fmt::format("its user cannot be mapped in its namespace ({})", std::strerror(mapError));
        return 0;
    }
    if (childError == ENOENT || childError == EACCES)
        throw SystemError(fmt::format("{} cannot be started", plan.program).c_str(), childError);
    error = fmt::format("it cannot start in its namespaces ({})", std::strerror(childError));
    return 0;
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

    std::string program = PageRenderer::ProgramPath().string();
    std::string parent = std::to_string(getpid());
    char* const arguments[] = {program.data(), parent.data(), nullptr};
    std::vector<std::string> variables = RendererEnvironment();
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    // Where the kernel refuses it rooms of its own, it starts without them, and the first time says so.
    static std::atomic<bool> refusedBefore = false;
    {
        const Descriptor nothingIn{OpenAbove("/dev/null", O_RDONLY)},
            nothingOut{OpenAbove("/dev/null", O_WRONLY)};
        std::string refused;
        id = StartInRooms({.channel = child.number,
                           .log = childLog.number,
                           .nothingIn = nothingIn.number,
                           .nothingOut = nothingOut.number,
                           .program = program.c_str(),
                           .arguments = arguments,
                           .environment = environment.data()},
                          refused);
        m_inRooms = id != 0;
        if (!m_inRooms && !refusedBefore.exchange(true))
            Log::Warning("the page renderer starts without rooms of its own: {}", refused);
    }
    if (!m_inRooms) Spawn(program, arguments, environment.data(), child.number, childLog.number);
    channel = std::exchange(own.number, -1);
}

void RendererProcess::Spawn(const std::string& program, char* const* arguments, char* const* environment,
                            int childEnd, int childLog) {
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, childEnd, childChannel);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, childLog, STDERR_FILENO);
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
    const int error =
        posix_spawn(&id, program.c_str(), &setup.actions, &setup.attributes, arguments, environment);
    if (error != 0) {
        id = 0;
        throw SystemError(fmt::format("{} cannot be started", program).c_str(), error);
    }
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
            return HowItEnded(status, m_inRooms);
        }
        if (Clock::now() >= grace || stopping.stop_requested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Reap();
    return "was stopped";
}

}  // namespace Platform::PageLoading
