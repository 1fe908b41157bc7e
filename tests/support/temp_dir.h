// A folder that is removed with its content when the test ends.
//
// It lies in the build folder's "tmp", where a test that is interrupted leaves it: the next run of the tests
// clears what earlier ones left there (scripts/run-tests), unless a test is running. A test run again as
// another user names a folder of that user's in ORVI_TEST_FOLDERS, where its own folders are made instead.
#pragma once

#include <filesystem>
#include <string_view>

namespace Testing {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
};

/// Creates the file's folder if need be, and returns `path`.
std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace Testing
