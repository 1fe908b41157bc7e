// A child process whose input the test writes and whose output it reads.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace Testing {

/// The path of one of this build's programs.
std::string ProgramPath(const std::string& name);

/// The text up to and including its last newline. What follows it is a line that its writer may not have
/// finished: a program writes through its buffers in pieces of their size, not of its lines.
std::string_view WholeLines(std::string_view text);
/// The whole lines of a file that another process may still be writing.
std::string ReadWholeLines(const std::filesystem::path& file);

class Process {
public:
    /// `command[0]` is looked for on the PATH. `environment` holds further "NAME=value" entries.
    explicit Process(std::vector<std::string> command, std::vector<std::string> environment = {});
    /// Kills it if it still runs. If the test has failed, prints what it wrote.
    ~Process();

    pid_t Id() const { return m_id; }
    void WriteInput(std::string_view text) const;
    void CloseInput();
    void Signal(int signal) const;

    /// The exit status, or 128 plus the signal that ended it; nothing while it runs.
    std::optional<int> ExitStatus();
    /// Waits for the exit status; nothing when the process outlasts `Eventually`.
    std::optional<int> Wait();

    /// What it has written so far: its whole lines while it runs, and all of it once `ExitStatus` or `Wait`
    /// has seen it end.
    std::string Output() const;
    std::string Errors() const;

private:
    std::string Written(const char* stream) const;

    TempDir m_folder;
    std::string m_name;
    pid_t m_id = 0;
    int m_input = -1;
    std::optional<int> m_exitStatus;
};

}  // namespace Testing
