#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/core/file.h"

namespace Testing {
namespace {

/// Where the folders are made. The lock beside it is held shared from this process's first folder until it
/// ends, and whoever clears the folders holds it alone: so only what no running test uses is cleared.
const std::filesystem::path& Folders() {
    static const std::filesystem::path folders = [] {
        // A test run again as another user makes its folders in one of its own.
        const char* const own = std::getenv("ORVI_TEST_FOLDERS");
        std::filesystem::path path = own ? own : ORVI_BUILD_DIR "/tmp";
        std::filesystem::create_directories(path);
        const std::string lock = path.string() + ".lock";
        const int held = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (held < 0 || flock(held, LOCK_SH) != 0)
            throw std::system_error(errno, std::generic_category(), lock);
        return path;
    }();
    return folders;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = Folders() / "orvi-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    Platform::File(path, Platform::File::Mode::Replace).Write(Platform::AsBytes(content));
    return path;
}

}  // namespace Testing
