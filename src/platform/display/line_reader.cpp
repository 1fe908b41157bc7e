/*
 * A call to `Next` first looks for a whole line among the bytes it kept, and only without one does
 * it poll with a zero timeout and read a single chunk. Bytes after the line feed stay in
 * `m_unread` for later calls.
 */
#include "platform/display/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Platform {
namespace {

constexpr std::size_t longestLine = 8192;

}  // namespace

std::optional<std::string> LineReader::Next() {
    if (m_unread.find('\n') == std::string::npos && CanRead()) ReadMore();
    const auto end = m_unread.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = m_unread.substr(0, end);
    m_unread.erase(0, end + 1);
    return line;
}

bool LineReader::CanRead() const {
    // A background job that reads its terminal is stopped by the system.
    const pid_t foreground = tcgetpgrp(m_descriptor);
    // For a pipe or file `tcgetpgrp` gives -1, so only a terminal's background job is held off.
    if (m_ended || (foreground > 0 && foreground != getpgrp())) return false;
    pollfd wish{.fd = m_descriptor, .events = POLLIN};
    return poll(&wish, 1, 0) > 0;
}

void LineReader::ReadMore() {
    m_unread.resize(std::min(m_unread.size(), longestLine));
    char buffer[longestLine];
    const ssize_t count = read(m_descriptor, buffer, sizeof buffer);
    if (count > 0) {
        m_unread.append(buffer, count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        m_ended = true;
        // Completes a last line that came without a line feed; `m_ended` keeps this from happening
        // twice.
        m_unread += '\n';
    }
}

}  // namespace Platform
