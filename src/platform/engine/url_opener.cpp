#include "platform/engine/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/core/log.h"

namespace Platform {

void OpenUrlOnDesktop(const std::string& url) {
    if (url.empty() || url.starts_with('-')) {  // it would be read as an option
        Log::Error("Cannot open \"{}\": it is not an address", url);
        return;
    }

    // Standard input and output are the console's: the browser must neither read nor write them.
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::string program = "xdg-open";
    std::string argument = url;
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &streams, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&streams);

    if (error != 0) {
        Log::Error("Cannot open {}: {}: {}", url, program, std::generic_category().message(error));
        return;
    }
    Log::Info("Opening {}", url);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

}  // namespace Platform
