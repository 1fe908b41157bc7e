#include "platform/core/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <utility>

#include "support/own_network.h"
#include "support/process.h"
#include "support/temp_dir.h"

using namespace Platform;
namespace fs = std::filesystem;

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

TEST(FileTest, OnlyPlainTemporaryFilesThatNobodyHoldsAreTakenBack) {
    const Testing::TempDir folder;
    Testing::Process process({"true"});
    ASSERT_EQ(process.Wait(), 0);
    const std::string ended = std::to_string(process.Id());
    const fs::path target = Testing::WriteFile(folder / "target", "precious");

    const std::string left = TemporaryPathBeside(folder / "file").filename();
    Testing::WriteFile(folder / left, "left");
    Testing::WriteFile(folder / ".00000000ffffffff.tmp", "left");
    AtomicFile held(folder / "file");  // it is being written
    const std::set<std::string> otherNames{
        // Of the earlier kind: its writer may run on in another PID namespace.
        "." + ended + "-0123456789abcdef.tmp",
        // Of no kind.
        ".0123456789ABCDEF.tmp",
        ".0123456789abcde.tmp",
        ".0123456789abcdef.tmp.part",
        "0123456789abcdef.tmp",
        "." + ended + "-0123456789ABCDEF.tmp",
        ".0" + ended + "-0123456789abcdef.tmp",
        ".-0123456789abcdef.tmp",
    };
    for (const std::string& name : otherNames) Testing::WriteFile(folder / name, "kept");
    const std::string link = ".1111111111111111.tmp";
    const std::string linkToFolder = ".2222222222222222.tmp";
    const std::string subfolder = ".3333333333333333.tmp";
    fs::create_symlink(target, folder / link);
    fs::create_directory_symlink(folder.Path(), folder / linkToFolder);
    Testing::WriteFile(folder / subfolder / left, "inside");

    RemoveAbandonedTemporaries(folder.Path());
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.Path())) found.insert(entry.path().filename());
    std::set<std::string> wanted = otherNames;
    wanted.insert({held.Path().filename(), "target", link, linkToFolder, subfolder});
    EXPECT_EQ(found, wanted);
    EXPECT_TRUE(fs::exists(folder / subfolder / left));
    EXPECT_EQ(ReadFileText(target), "precious");
}

// A process number tells nothing about a process of another PID namespace: there it is another's, or none.
TEST(FileTest, ATemporaryFileIsJudgedByItsHolderWhateverNamespaceEitherRunsIn) {
    const Testing::TempDir folder;
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.Path())) found.insert(entry.path().filename());
        return found;
    };

    // Written by the first process of a namespace, which ends as a kill would end it, with the file open.
    const int wrote = Testing::InPidNamespaceOfItsOwn([&] {
        AtomicFile file(folder / "left");
        file.Write(AsBytes("left"));
        _exit(0);
    });
    if (wrote == 77) GTEST_SKIP() << "cannot make a PID namespace";
    ASSERT_EQ(wrote, 0);
    ASSERT_EQ(names().size(), 1U);
    RemoveAbandonedTemporaries(folder.Path());
    EXPECT_EQ(names(), std::set<std::string>{});

    // Written here, and swept in a namespace that sees no process of this one.
    const AtomicFile held(folder / "held");
    const fs::path left = Testing::WriteFile(TemporaryPathBeside(folder / "left"), "left");
    ASSERT_EQ(Testing::InPidNamespaceOfItsOwn([&] { RemoveAbandonedTemporaries(folder.Path()); }), 0);
    EXPECT_EQ(names(), std::set<std::string>{held.Path().filename()});
}

// A pipe would hold up the open for good; a link or a second name would have the file written through.
TEST(FileTest, AnOwnFileReplacesWhateverElseHasItsName) {
    const Testing::TempDir folder;
    const fs::path path = folder / "own";
    const fs::path other = Testing::WriteFile(folder / "other", "precious");
    int pipeEnd = -1;  // held, so that an open which waited for one would write into the pipe instead
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a pipe",
         [&] {
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
             pipeEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         }},
        {"a second name", [&] { fs::create_hard_link(other, path); }},
        {"a link", [&] { fs::create_symlink(other, path); }},
        {"a dangling link", [&] { fs::create_symlink(folder / "absent", path); }},
        {"an empty folder", [&] { fs::create_directory(path); }},
    };
    for (const auto& [what, plant] : cases) {
        SCOPED_TRACE(what);
        plant();
        File(path, File::Mode::AppendOwn).Write(AsBytes("new"));
        struct stat status {};
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_nlink == 1);
        EXPECT_EQ(ReadFileText(path), "new");
        EXPECT_EQ(ReadFileText(other), "precious");
        EXPECT_FALSE(fs::exists(folder / "absent"));
        if (pipeEnd >= 0) {
            char byte = 0;
            EXPECT_LE(read(pipeEnd, &byte, 1), 0);
            close(std::exchange(pipeEnd, -1));
        }
        fs::remove_all(path);
    }

    // A folder that holds anything is never looked into, as what it holds may be anyone's.
    const fs::path inside = Testing::WriteFile(path / "inside", "precious");
    try {
        File(path, File::Mode::AppendOwn);
        ADD_FAILURE() << "a folder that holds a file was taken";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
    }
    EXPECT_EQ(ReadFileText(inside), "precious");
    fs::remove_all(path);

    // A plain file of its own is carried on, and can be read from the start.
    Testing::WriteFile(path, "kept");
    File own(path, File::Mode::AppendOwn);
    std::string start(10, 0);
    start.resize(own.Read({reinterpret_cast<std::uint8_t*>(start.data()), start.size()}));
    own.Write(AsBytes(" and more"));
    EXPECT_EQ(start, "kept");
    EXPECT_EQ(ReadFileText(path), "kept and more");
}

}  // namespace
