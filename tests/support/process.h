// A child process whose input the test writes and whose output it reads.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace Testing {

/// The path of one of this build's programs.
std::string ProgramPath(const std::string& name);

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

    /// All that it has written so far.
    std::string Output() const;
    std::string Errors() const;

private:
    TempDir m_folder;
    std::string m_name;
    pid_t m_id = 0;
    int m_input = -1;
    std::optional<int> m_exitStatus;
};

}  // namespace Testing
