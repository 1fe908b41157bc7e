#include "platform/core/file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace Platform;

namespace {

TEST(AtomicFileTest, TheTargetChangesOnlyOnCommitAndNothingElseIsLeft) {
    const Testing::TempDir folder;
    const auto target = Testing::WriteFile(folder / "file", "old");
    AtomicFile(target).Write(AsBytes("abandoned"));
    AtomicFile file(target);
    file.Write(AsBytes("new"));
    EXPECT_EQ(ReadFileText(target), "old");
    file.Commit();
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(FileTest, AFailureGivesThePathAndTheSystemsReason) {
    try {
        File("/dev/full", File::Mode::Append).Write(AsBytes("x"));
        FAIL();
    } catch (const std::system_error& error) {
        EXPECT_STREQ(error.what(), "cannot write /dev/full: No space left on device");
    }
}

}  // namespace
