/*
 * Starts a program with a socket as its standard input and files in a temporary folder as its
 * output and error streams. A file needs no reader, so the child does not block on output that the
 * test has yet to read. `ExitStatus` normally collects the exit status, once, and keeps it in
 * `m_exitStatus`; signalling and reading the output both depend on that value.
 */
#include "support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <system_error>

#include "platform/core/file.h"
#include "support/test_engine.h"

namespace Testing {
namespace {

// The pointers lead into `texts`, which must outlive them unchanged. The null at the end is where
// `posix_spawnp` stops reading.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string ProgramPath(const std::string& name) {
    return ORVI_BUILD_DIR "/bin/" + name;
}

std::string_view WholeLines(std::string_view text) {
    // Without a newline `rfind` gives `npos`, and adding 1 wraps to 0, so the result is empty. For
    // "ab\ncd" it finds 2 and keeps 3 characters.
    return text.substr(0, text.rfind('\n') + 1);
}

std::string ReadWholeLines(const std::filesystem::path& file) {
    std::string text = Platform::ReadFileText(file);
    text.resize(WholeLines(text).size());
    return text;
}

Process::Process(std::vector<std::string> command, std::vector<std::string> environment)
    : m_name(command[0]) {
    // A socket rather than a pipe, so that writing to a child that has ended raises no signal.
    int input[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    m_input = input[1];

    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_adddup2(&streams, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, WriteFile(m_folder / "out", "").c_str(),
                                     O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, WriteFile(m_folder / "err", "").c_str(),
                                     O_WRONLY, 0);

    // Only the caller's entries are compared, so they are counted before inherited ones are
    // appended. The name keeps its "=": the caller's "HOME=/tmp" displaces an inherited
    // "HOME=/root" but not an inherited "HO=x".
    const std::size_t ownCount = environment.size();
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view inherited = *entry;
        const auto sameName = [name = inherited.substr(0, inherited.find('=') + 1)](const std::string& own) {
            return own.starts_with(name);
        };
        if (std::none_of(environment.begin(), environment.begin() + ownCount, sameName)) {
            environment.emplace_back(inherited);
        }
    }
    const int error = posix_spawnp(&m_id, m_name.c_str(), &streams, nullptr, Pointers(command).data(),
                                   Pointers(environment).data());
    posix_spawn_file_actions_destroy(&streams);
    // Left open, this copy of the child's end would keep the socket connected after the child has
    // ended.
    close(input[0]);
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start " + m_name);
}

Process::~Process() {
    if (!ExitStatus()) {
        Signal(SIGKILL);
        waitpid(m_id, nullptr, 0);
    }
    CloseInput();
    if (testing::Test::HasFailure()) {
        std::cerr << "--- " << m_name << " wrote:\n"
                  << Platform::ReadFileText(m_folder / "out") << Platform::ReadFileText(m_folder / "err");
    }
}

void Process::WriteInput(std::string_view text) const {
    send(m_input, text.data(), text.size(), MSG_NOSIGNAL);
}

void Process::CloseInput() {
    if (m_input >= 0) close(std::exchange(m_input, -1));
}

void Process::Signal(int signal) const {
    // Once the child is reaped, its number may belong to another process, so no signal is sent.
    if (!m_exitStatus) kill(m_id, signal);
}

std::optional<int> Process::ExitStatus() {
    int status = 0;
    // `waitpid` gives 0 while the child runs and reports its end only once, hence the stored
    // value. An end by SIGKILL, 9, gives 137.
    if (!m_exitStatus && waitpid(m_id, &status, WNOHANG) == m_id) {
        m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return m_exitStatus;
}

std::optional<int> Process::Wait() {
    return Eventually([this] { return ExitStatus().has_value(); }) ? m_exitStatus : std::nullopt;
}

std::string Process::Output() const {
    return Written("out");
}

std::string Process::Errors() const {
    return Written("err");
}

std::string Process::Written(const char* stream) const {
    return m_exitStatus ? Platform::ReadFileText(m_folder / stream) : ReadWholeLines(m_folder / stream);
}

}  // namespace Testing
