#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/file.h"

namespace Testing {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "orvi-test-XXXXXX";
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
