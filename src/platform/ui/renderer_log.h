// What the page renderer program writes to its standard error, a pipe of its own: the launcher's log takes it
// a line at a time, marked as the program's and made printable, up to `mostLogged` a page, and counts and
// drops the rest. Internal to the page renderer. Whoever has the program uses it: its worker, or whoever
// reaps it; one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform::PageLoading {

/// Nothing of it throws: a line for which there is no memory is dropped.
class ProgramLog {
public:
    /// Of a page's log, in the launcher's, marks included.
    static constexpr std::size_t mostLogged = 64 << 10;

    /// Takes the pipe's end, which does not block.
    explicit ProgramLog(int pipe) : m_pipe(pipe) { m_line.reserve(longestLine); }
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;
    ~ProgramLog();

    /// To be polled beside the channel: -1 once the program has closed its end.
    int Descriptor() const { return m_pipe; }

    /// Takes what has come, up to a bound, so that a program that writes without end holds up nothing.
    void Drain() noexcept;

    /// Once a page is done: logs the line begun, and how much was dropped, and gives the next page the whole
    /// of `mostLogged`.
    void EndPage() noexcept;

private:
    /// Lines longer than this are logged in pieces.
    static constexpr std::size_t longestLine = 4 << 10;

    void Take(std::string_view bytes) noexcept;
    void Emit() noexcept;

    int m_pipe;
    /// As it came, at most `longestLine`.
    std::string m_line;
    std::size_t m_logged = 0, m_dropped = 0;
    /// Whether the page has had its share, so that all else is dropped.
    bool m_full = false;
};

}  // namespace Platform::PageLoading
