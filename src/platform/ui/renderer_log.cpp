/*
 * Cuts the bytes of a pipe into lines and passes them to the log within a budget per page. `Drain`
 * reads, `Take` splits and `Emit` logs a line or counts it as dropped. Once a line does not fit,
 * everything up to `EndPage` is only counted. At the end of the pipe the descriptor is closed and
 * becomes -1, after which `Drain` does nothing.
 */
#include "platform/ui/renderer_log.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text.h"

namespace Platform::PageLoading {

ProgramLog::~ProgramLog() {
    if (m_pipe >= 0) close(m_pipe);
}

void ProgramLog::Drain() noexcept {
    // With the buffer of 16 KiB, one call takes at most 1 MiB.
    constexpr int mostReads = 64;
    char bytes[16 << 10];
    for (int reads = 0; m_pipe >= 0 && reads < mostReads; ++reads) {
        const ssize_t got = read(m_pipe, bytes, sizeof bytes);
        if (got > 0) {
            Take({bytes, static_cast<std::size_t>(got)});
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        close(std::exchange(m_pipe, -1));  // the program has ended
    }
}

void ProgramLog::EndPage() noexcept {
    // Comes before the counters are reported and reset, so that an unfinished line is charged to
    // its own page.
    Emit();
    try {
        if (m_dropped > 0)
            Log::Warning(
                "the page renderer wrote {} bytes more to its log than a page may; they were dropped",
                m_dropped);
    } catch (const std::exception&) {
    }
    m_logged = m_dropped = 0;
    m_full = false;
}

void ProgramLog::Take(std::string_view bytes) noexcept {
    for (const char byte : bytes) {
        if (m_full) {
            ++m_dropped;
        } else if (byte == '\n') {
            Emit();
        } else {
            m_line += byte;
            // A newline right after a full piece finds the line empty, and `Emit` then logs
            // nothing.
            if (m_line.size() >= longestLine) Emit();
        }
    }
}

void ProgramLog::Emit() noexcept {
    if (m_line.empty()) return;
    try {
        const std::string message = "page renderer: " + Printable(m_line);
        // The budget counts the printable form with its mark, but `m_dropped` counts bytes as they
        // came.
        if (m_logged + message.size() > mostLogged) {
            m_full = true;
            m_dropped += m_line.size();
        } else {
            m_logged += message.size();
            // Passed as an argument, so that braces in the program's text are not read as a
            // format.
            Log::Info("{}", message);
        }
    } catch (const std::exception&) {
        m_dropped += m_line.size();
    }
    m_line.clear();  // keeps its room, so that taking a line never needs memory
}

}  // namespace Platform::PageLoading
