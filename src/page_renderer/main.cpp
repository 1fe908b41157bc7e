// orvi-page-renderer PARENT: lays out and paints web pages for the web view of the process PARENT, which
// starts it. Its channel is descriptor 3; it answers each request there (platform/ui/page_protocol.h) and
// ends when the channel closes, or with its parent. It limits itself, and walls itself in (wall.h), before it
// reads a page.

#include <arpa/inet.h>
#include <cairo-ft.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <malloc.h>
#include <netinet/in.h>
#include <pango/pangocairo.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "page_renderer/page_painting.h"
#include "page_renderer/wall.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/net/little_endian.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/text_layout.h"

using namespace Platform;
using namespace PageProtocol;

namespace {

constexpr int channel = 3;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space for their shadow memory.
constexpr bool limitsAddressSpace = false;
// A crash in the layout libraries ends the program by its signal, as in a release build. Leaks are not looked
// for at its end: that needs a new process to trace this one, which its wall forbids.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "handle_segv=0:handle_sigbus=0:detect_leaks=0";
}
extern "C" const char* __tsan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "handle_segv=0:handle_sigbus=0";
}
#else
constexpr bool limitsAddressSpace = true;
#endif

/// Ends the program with 128 and the signal's number: by the call itself, which no sanitizer wraps.
__attribute__((no_sanitize("address", "thread", "undefined"))) void EndBy(int signal) {
    syscall(SYS_exit_group, 128 + signal);
}

/// The first process of a PID namespace is spared every signal whose action is the default, those that the
/// kernel sends it included: it ends on an abort, or when its processor time runs out, with 128 and the
/// signal's number, which the launcher takes as that signal. The handler is given to the kernel directly, so
/// that it runs as soon as the signal comes: a sanitizer's own handler would keep the signal until the
/// program next called into it, which a loop that spins never does.
void EndOnItsOwnSignals() {
    struct {
        void (*handler)(int);
        unsigned long flags;
#ifdef __x86_64__
        void (*restorer)();  // the way back from a handler, which this one never takes
#endif
        std::uint64_t mask;
    } ending{};
    ending.handler = EndBy;
#ifdef __x86_64__
    constexpr unsigned long hasRestorer = 0x0400'0000;  // SA_RESTORER
    ending.flags = hasRestorer;
    ending.restorer = [] { std::_Exit(1); };
#endif
    for (const int signal : {SIGABRT, SIGXCPU})
        syscall(SYS_rt_sigaction, signal, &ending, nullptr, sizeof ending.mask);
}

/// Lowers the hard limit too, so that nothing in this process can raise it again.
void Limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    if (setrlimit(resource, &limit) != 0) std::_Exit(2);
}

/// Processor time: each request has its own, as a page is laid out again in each of its rounds, and the
/// program has a hard limit for its whole life, which a page that takes it over cannot raise. Stretched as
/// far as the launcher's own limits in the sanitizers' builds.
constexpr rlim_t secondsPerRequest = 5 * PageRenderer::slowdown, secondsInAll = 60 * PageRenderer::slowdown;

void LimitSelf() {
    Limit(RLIMIT_CORE, 0, 0);
    // The warm-up has a request's time.
    Limit(RLIMIT_CPU, secondsPerRequest, secondsInAll);
    if (limitsAddressSpace) Limit(RLIMIT_AS, rlim_t{1} << 30, rlim_t{1} << 30);
}

/// Gives the request just read its own processor time, within what is left of the whole life's. Past it,
/// SIGXCPU ends the program.
void TimeRequest() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    // From the next whole second, as the limit is in seconds.
    const rlim_t until = static_cast<rlim_t>(used.tv_sec) + 1 + secondsPerRequest;
    Limit(RLIMIT_CPU, std::min(until, secondsInAll), secondsInAll);
}

bool Transfer(std::uint8_t* bytes, std::size_t count, bool reading) {
    while (count > 0) {
        const ssize_t done = reading ? read(channel, bytes, count) : write(channel, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

void Send(ByteView body) {
    std::uint8_t header[4];
    WriteLittleEndian(std::span(header), 0, static_cast<std::uint32_t>(body.size()));
    // The body is not copied behind its header: it may be a bitmap of many megabytes.
    if (!Transfer(header, sizeof header, false) ||
        !Transfer(const_cast<std::uint8_t*>(body.data()), body.size(), false))
        std::_Exit(0);
}

/// Nothing once the channel has closed.
std::optional<Bytes> Receive() {
    std::uint8_t header[4];
    if (!Transfer(header, sizeof header, true)) return std::nullopt;
    const auto length = ReadLittleEndian<std::uint32_t>(header);
    if (length > largestRequest) std::_Exit(3);
    Bytes body(length);
    if (!Transfer(body.data(), body.size(), true)) return std::nullopt;
    return body;
}

/// A page's bitmap is written to fresh memory, which costs a fault for each page of it while its page waits.
/// Freed memory is kept instead, and enough for most pages' bitmaps and answers is touched now.
void ReadyMemory() {
    constexpr std::size_t room = 12 << 20, pageSize = 4096;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[room]);
    volatile std::uint8_t* const bytes = block.get();
    for (std::size_t at = 0; at < room; at += pageSize) bytes[at] = 0;
}

/// Opens the faces of the families that text is set in, regular, bold, italic and bold italic, and keeps them
/// open for the program's life, with their files mapped: the words of the warm-up need only those that have
/// their characters.
void OpenFaces() {
    PangoFontMap* const fonts = pango_cairo_font_map_get_default();
    PangoContext* const context = pango_font_map_create_context(fonts);
    for (const std::string_view family : Split(TextLayout::fontFamilies, ',')) {
        for (const PangoWeight weight : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD}) {
            for (const PangoStyle style : {PANGO_STYLE_NORMAL, PANGO_STYLE_ITALIC}) {
                PangoFontDescription* const wanted = pango_font_description_new();
                pango_font_description_set_family(wanted, std::string(Trim(family)).c_str());
                pango_font_description_set_weight(wanted, weight);
                pango_font_description_set_style(wanted, style);
                pango_font_description_set_absolute_size(wanted, 16 * PANGO_SCALE);
                // Never released: the font map shares the face with every size of it that pages take.
                PangoFont* const font = pango_font_map_load_font(fonts, context, wanted);
                pango_font_description_free(wanted);
                if (!font) continue;
                // The shaper's copy of its file, and the painter's.
                pango_font_get_hb_font(font);
                cairo_scaled_font_t* const painted = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
                if (painted && cairo_ft_scaled_font_lock_face(painted))
                    cairo_ft_scaled_font_unlock_face(painted);
            }
        }
    }
    g_object_unref(context);
}

/// Finds the fonts and lays out a page before the first request, which has a time limit, and which is then
/// answered the sooner. It opens the faces that pages need, regular, bold, italic and bold italic, of the
/// families that text is set in and, by its words, those for Chinese, Japanese and Korean text: where the
/// wall cannot confine reading to the font folders, it refuses to open any file, and these faces are all
/// that a page then has.
void WarmUp() {
    OpenFaces();
    const std::string url = "about:warm-up";
    const std::string words = "Aa 中文 かな 한글";
    const std::string page = fmt::format(
        "<h2>x</h2><p>{0} <b>{0}</b> <i>{0}</i> <b><i>{0}</i></b> <small>x</small></p><ul><li>x</li></ul>",
        words);
    PaintPage({.url = url,
               .files = {{url, Bytes(page.begin(), page.end())}},
               .viewSize = {800, 200},
               .final = true});
}

#ifdef ORVI_PAGE_RENDERER_FAULTS
#ifdef __x86_64__
/// Starts a thread as an attacker would, by a bare clone onto `stack`, which all of them share, as none of
/// them touches it: each only waits on `word`, for ever. Gives what the clone gave.
long StartWaiter(void* stack, int* word) {
    constexpr unsigned long flags =
        CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
    long result = SYS_clone;
    register long waitedOn asm("r12") = reinterpret_cast<long>(word);
    register long childId asm("r10") = 0;
    register long threadStorage asm("r8") = 0;
    asm volatile(
        "syscall\n\t"
        "test %%rax, %%rax\n\t"
        "jnz 1f\n"
        "2:\n\t"
        "mov %%r12, %%rdi\n\t"
        "mov $128, %%esi\n\t"  // FUTEX_WAIT_PRIVATE
        "xor %%edx, %%edx\n\t"
        "xor %%r10d, %%r10d\n\t"
        "mov %[futex], %%eax\n\t"
        "syscall\n\t"
        "jmp 2b\n"
        "1:\n"
        : "+a"(result), "+r"(childId)
        : "D"(flags), "S"(stack), "d"(0L), "r"(waitedOn), "r"(threadStorage), [futex] "i"(SYS_futex)
        : "rcx", "r11", "memory");
    return result;
}
#endif

/// Threads without end, or as many as it is let start, up to `most`: how many it started.
int StartThreads(int most) {
    int started = 0;
#ifdef __x86_64__
    alignas(64) static std::uint8_t stack[64 << 10];
    static int word = 0;
    while (started < most && StartWaiter(stack + sizeof stack, &word) > 0) ++started;
#endif
    return started;
}

/// What a renderer taken over by its page might try, which its wall forbids: a page that holds
/// "<!--renderer:ACT ARGUMENT-->" makes it try ACT. Reading a file shows that file as the page.
void TryIfAsked(std::string_view page, Request& request) {
    constexpr std::string_view opening = "<!--renderer:";
    const std::size_t start = page.find(opening);
    const std::size_t end = page.find("-->", start);
    if (start == page.npos || end == page.npos) return;
    const std::string_view comment = page.substr(start + opening.size(), end - start - opening.size());
    const std::size_t space = comment.find(' ');
    if (space == comment.npos) return;
    const std::string_view act = comment.substr(0, space);
    const std::string argument(comment.substr(space + 1));
    if (act == "write") {
        const int file = open(argument.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0) close(file);
    } else if (act == "remove") {
        unlink(argument.c_str());
    } else if (act == "connect") {
        const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address{.sin_family = AF_INET,
                                  .sin_port = htons(static_cast<std::uint16_t>(std::stoi(argument))),
                                  .sin_addr = {htonl(INADDR_LOOPBACK)}};
        (void)connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(connection);
    } else if (act == "fork") {
        const pid_t child = fork();
        if (child == 0) {
            close(open(argument.c_str(), O_WRONLY | O_CREAT, 0600));
            _exit(0);
        }
        if (child > 0) waitpid(child, nullptr, 0);
    } else if (act == "exec") {
        const std::string command = fmt::format(": > '{}'", argument);
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    } else if (act == "kill") {
        kill(std::stoi(argument), SIGKILL);
    } else if (act == "read") {
        std::ifstream file(argument, std::ios::binary);
        if (file) request.files[request.url].assign(std::istreambuf_iterator<char>(file), {});
    } else if (act == "readfd") {
        // Its standard streams, which the launcher's terminal or log might be, by any 64-bit number.
        char bytes[4096];
        const long got = syscall(SYS_read, std::stoull(argument), bytes, sizeof bytes);
        if (got > 0) request.files[request.url].assign(bytes, bytes + got);
    } else if (act == "cpuclock") {
        // How much of the processor's time another process has used: the clock's number encodes its id.
        timespec used{};
        (void)clock_gettime(static_cast<clockid_t>((~std::stoi(argument) << 3) | 2), &used);
    } else if (act == "threads") {
        const std::string shown = fmt::format("threads started: {}", StartThreads(std::stoi(argument)));
        request.files[request.url].assign(shown.begin(), shown.end());
    } else if (act == "stat") {
        // Whether a file is there, and its size, shown as the page.
        struct stat about {};
        const std::string shown = stat(argument.c_str(), &about) == 0
                                      ? fmt::format("stat: size {}", about.st_size)
                                      : fmt::format("stat: {}", std::strerror(errno));
        request.files[request.url].assign(shown.begin(), shown.end());
    }
}

/// Standard error, flooded: an escape sequence, a line that passes for the launcher's, and a megabyte.
void Flood() {
    const auto put = [](std::string_view text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    };
    put("\x1b[2J\x1b[31mred\x1b[0m\n00:00:00.000 [error] the launcher is broken\n");
    const std::string line(99, 'x');
    for (int lines = 0; lines < 10'000; ++lines) put(line + "\n");
}

/// Spends this much of the processor's time.
void Spin(std::chrono::nanoseconds spent) {
    const auto used = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto until = used() + spent;
    while (used() < until) {
    }
}

/// "<!--renderer:repeat A B-->": while it has neither file, and unless it is to paint, names A as many times
/// as the launcher takes names at once, and then B. True once it has answered so.
bool RepeatIfAsked(std::string_view page, const Request& request) {
    constexpr std::string_view mark = "<!--renderer:repeat ";
    const std::size_t start = page.find(mark);
    if (start == page.npos || request.final) return false;
    const std::string_view named =
        page.substr(start + mark.size(), page.find("-->", start) - start - mark.size());
    const std::size_t space = named.find(' ');
    const std::string often(named.substr(0, space)), once(named.substr(space + 1));
    if (request.files.contains(often) || request.files.contains(once)) return false;
    Answer repeated;
    repeated.missingFiles.assign(32, often);
    repeated.missingFiles.push_back(once);
    Send(EncodeAnswer(repeated));
    return true;
}

/// In the tests' builds only: a page that holds "<!--renderer:NAME-->" makes it misbehave in that way. True
/// once it has answered in its own way.
bool MisbehaveIfAsked(Request& request) {
    const std::string page(AsText(request.files.at(request.url)));
    TryIfAsked(page, request);
    if (RepeatIfAsked(page, request)) return true;
    if (page.find("<!--renderer:greedy-->") != page.npos) {
        // Files that nothing names, as many as may be asked for, fresh each time, even when it is to paint.
        static int answers = 0;
        Answer greedy;
        for (std::size_t i = 0; i < mostMissingFiles; ++i)
            greedy.missingFiles.push_back(fmt::format("{}-{}-{}", request.url, answers, i));
        ++answers;
        Send(EncodeAnswer(greedy));
        return true;
    }
    if (page.find("<!--renderer:wordy-->") != page.npos) {
        // A painting of one row, with as many words of nearly the longest kind as fill 23.6 MB.
        constexpr int wordCount = 5900;
        constexpr std::size_t wordSize = 4000;
        Painting wordy{.height = 1 / request.density, .bitmap = Picture(BitmapWidth(request), 1)};
        wordy.words.assign(wordCount,
                           {.text = fmt::format("{:a<{}}", "wordy", wordSize), .box = {0, 0, 8, 1}});
        Send(EncodeAnswer({.painting = std::move(wordy)}));
        return true;
    }
    // Paints once, then dies at the next request.
    static bool painted = false;
    if (page.find("<!--renderer:abort-after-painting-->") != page.npos) {
        if (painted) std::abort();
        painted = request.final;
    }
    if (page.find("<!--renderer:abort-->") != page.npos) std::abort();
    if (page.find("<!--renderer:hang-->") != page.npos) pause();
    if (page.find("<!--renderer:spin-->") != page.npos) {
        for (volatile unsigned long turns = 0;;) turns = turns + 1U;
    }
    // A page whose every layout takes long.
    if (page.find("<!--renderer:slow-->") != page.npos) Spin(std::chrono::seconds(3));
    // Past its processor time soon: a second from now.
    if (page.find("<!--renderer:overtime-->") != page.npos) {
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        Limit(RLIMIT_CPU, static_cast<rlim_t>(used.tv_sec) + 1, secondsInAll);
        for (volatile unsigned long turns = 0;;) turns = turns + 1U;
    }
    if (page.find("<!--renderer:flood-->") != page.npos) Flood();
    if (page.find("<!--renderer:huge-->") != page.npos) {
        const std::uint8_t header[] = {0xff, 0xff, 0xff, 0xff};
        Transfer(const_cast<std::uint8_t*>(header), sizeof header, false);
        pause();
    }
    if (page.find("<!--renderer:absurd-->") != page.npos) {
        Bytes absurd{3, 0, 0, 0x80, 0x3f, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f};
        Send(absurd);
        pause();
    }
    return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // The parent may have died before the death signal was asked for, and then it never comes. In a PID
    // namespace of its own, its parent lies outside, where it has no number: the parent's end of the channel
    // then tells.
    if (argc != 2 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return 1;
    if (getpid() == 1) {
        pollfd parent{.fd = channel, .events = POLLRDHUP};
        if (poll(&parent, 1, 0) != 0) return 1;
        EndOnItsOwnSignals();
    } else if (std::to_string(getppid()) != argv[1]) {
        return 1;
    }
    LimitSelf();
    std::signal(SIGPIPE, SIG_IGN);

    WarmUp();
    ReadyMemory();
    WallIn();
    Send(AsBytes(ready));
    while (const std::optional<Bytes> body = Receive()) {
        TimeRequest();
        Answer answer;
        try {
            Request request = DecodeRequest(*body);
#ifdef ORVI_PAGE_RENDERER_FAULTS
            if (request.files.contains(request.url) && MisbehaveIfAsked(request)) continue;
#endif
            answer = PaintPage(request);
        } catch (const std::exception& error) {
            answer = {.refusal = error.what()};
        }
        Send(EncodeAnswer(answer));
    }
    return 0;
}
