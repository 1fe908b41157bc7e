// Lines from a file descriptor, without ever waiting for one. One thread to an object.
#pragma once

#include <optional>
#include <string>

namespace Platform {

class LineReader {
public:
    /// The descriptor stays the caller's, and its flags are left alone: other processes may share them.
    explicit LineReader(int descriptor) : m_descriptor(descriptor) {}

    /// The next whole line, if it has arrived. The last line needs no line feed; an overlong one is cut.
    std::optional<std::string> Next();

private:
    bool CanRead() const;
    void ReadMore();

    int m_descriptor;
    std::string m_unread;
    bool m_ended = false;
};

}  // namespace Platform
