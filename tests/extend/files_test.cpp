/*
 * Exercises the file helpers on real files in a temporary folder, which is the current one while a
 * test runs, so relative paths such as "d/a" land there. The tests write small trees, call the
 * helpers and compare contents, listings and error texts. Where permissions matter, a guard object
 * takes a capability from the calling thread and gives it back when its scope ends.
 */
#include "extend/files.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "extend/md5.h"
#include "platform/core/file.h"
#include "support/test_engine.h"

using namespace GlobalUtils;
using namespace Platform;
using testing::ElementsAre;
using testing::StartsWith;
using testing::ThrowsMessage;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

/// Works in a folder of its own, so that paths are short.
struct FilesTest : testing::Test {
    FilesTest() { fs::current_path(folder.Path()); }
    // The body runs before `folder` is destroyed, so the process has left that folder by then.
    ~FilesTest() override { fs::current_path(before); }

    // Initialised before the constructor's body changes the current folder, so it holds the one to
    // return to.
    fs::path before = fs::current_path();
    Testing::TempDir folder;
};

/// While it lives, this thread obeys the files' permissions even as root, as it lacks the capability that
/// overrides them.
class ObeyingPermissions {
public:
    // Clears the bit in the effective set alone. The permitted set keeps it, which is what lets
    // the destructor raise it again. CAP_DAC_OVERRIDE is below 32, so its bit is in the first
    // element.
    ObeyingPermissions() {
        Capabilities(SYS_capget);
        m_saved = m_data[0].effective;
        m_data[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        Capabilities(SYS_capset);
    }
    ObeyingPermissions(const ObeyingPermissions&) = delete;
    ~ObeyingPermissions() {
        m_data[0].effective = m_saved;
        Capabilities(SYS_capset);
    }

private:
    void Capabilities(long call) {
        // Pid 0 means the calling thread, so other threads keep their capabilities.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(call, &header, m_data) != 0) throw std::system_error(errno, std::generic_category());
    }

    __user_cap_data_struct m_data[_LINUX_CAPABILITY_U32S_3]{};
    std::uint32_t m_saved = 0;
};

TEST_F(FilesTest, ReadsAndMeasures) {
    WriteFile("d/a", "abc");
    EXPECT_EQ(AsText(*ReadFile("d/a")), "abc");
    EXPECT_FALSE(ReadFile(""));
    EXPECT_THROW(ReadFile("missing"), std::system_error);

    // Above 4,294,967,296, so a size cut to 32 bits would come out as 705,032,704.
    fs::resize_file("d/a", 5'000'000'000);  // a hole, which takes no room
    EXPECT_EQ(GetFileSize("d/a"), 5'000'000'000);
    EXPECT_EQ(GetFileSize("missing"), 0);
    EXPECT_EQ(GetFileSize("d"), 0);
}

TEST_F(FilesTest, DigestsAReadOnlyFileAndTellsAMissingOne) {
    constexpr const char* md5OfAbc = "900150983cd24fb0d6963f7d28e17f72";
    fs::permissions(WriteFile("d/a", "abc"), fs::perms::owner_read);
    const ObeyingPermissions readOnly;
    // Proves that the guard works; if this open succeeded, the digests below would not show that
    // reading needs no write permission.
    ASSERT_THROW(File("d/a", File::Mode::Update), std::system_error) << "the file should be read-only";
    EXPECT_THAT((std::vector{MD5File("d/a"), GetMD5Hash("d/a"), GetMd5String("abc"), MD5Encrypt("abc")}),
                testing::Each(md5OfAbc));
    EXPECT_EQ(GetMD5Hash("missing"), "");
    EXPECT_THAT([] { MD5File("missing"); },
                ThrowsMessage<std::runtime_error>(StartsWith("md5file() fail, error:cannot open missing")));
}

TEST_F(FilesTest, CopiesAndMovesCreateFoldersAndOverwrite) {
    WriteFile("a/x.txt", "new");
    // Longer than the new content, so a tail left over from an overwrite without truncation would
    // show.
    WriteFile("old/x.txt", "old and longer");
    WriteFile("moved/x.txt", "old and longer");
    // The target is put before the file name as plain text: "out" gives "outx.txt", while "old/"
    // gives "old/x.txt".
    CopyFile("a/x.txt", "out");
    CopyFile("a/x.txt", "old/");
    CopyFileEx("a/x.txt", "deep/er/y.txt");
    CopyFileEx("a/x.txt", "bare.txt");
    MoveFile("a/x.txt", "moved/");
    for (const char* file : {"outx.txt", "old/x.txt", "deep/er/y.txt", "bare.txt", "moved/x.txt"}) {
        EXPECT_EQ(ReadFileText(file), "new") << file;
    }
    EXPECT_FALSE(fs::exists("a/x.txt"));

    CopyFile("missing", "never/");
    // With an empty target the plain joining would give "x.txt" in the current folder, so the
    // check below looks for that too.
    MoveFile("moved/x.txt", "");
    EXPECT_FALSE(fs::exists("never") || fs::exists("x.txt"));
}

TEST_F(FilesTest, AFileCopiedOrMovedOntoItselfStaysIntact) {
    WriteFile("a/x.txt", "precious");
    // Gives the same file a second spelling, so comparing path texts would not reveal that source
    // and target are one.
    fs::create_directory_symlink("a", "alias");
    CopyFile("a/x.txt", "a/");
    CopyFileEx("a/x.txt", "alias/x.txt");
    MoveFile("a/x.txt", "alias/./");
    EXPECT_EQ(ReadFileText("a/x.txt"), "precious");
}

TEST_F(FilesTest, AFailedCopyOrMoveNamesTheFileAndKeepsIt) {
    WriteFile("a/x.txt", "precious");
    // A folder stands where the file would land, which makes both calls fail.
    fs::create_directories("out/x.txt");
    EXPECT_THAT([] { CopyFile("a/x.txt", "out/"); },
                ThrowsMessage<std::runtime_error>(StartsWith("Copy File:a/x.txt has error:")));
    EXPECT_THAT([] { MoveFile("a/x.txt", "out/"); },
                ThrowsMessage<std::runtime_error>(StartsWith("Move File:a/x.txt has error:")));
    EXPECT_EQ(ReadFileText("a/x.txt"), "precious");
}

TEST_F(FilesTest, CollectsOwnFilesFirstEachOnceAndIsNotLedInCircles) {
    for (const char* file : {"d/z.png", "d/a.png.png", "d/b.png.meta", "d/sub/图.png", "d/skip/c.png"}) {
        WriteFile(file, "");
    }
    // Leads from d/sub back to d; following it would give d/sub/up/sub/up and so on.
    fs::create_directory_symlink("..", "d/sub/up");

    std::vector<std::string> files;
    CollectFiles("d", files, "*.png", "skip");
    EXPECT_THAT(files, ElementsAre("d/a.png.png", "d/z.png", "d/sub/图.png"));
    // Adds to the list of the first call: the three files already there are not repeated, although
    // the folder is now spelled with a slash.
    CollectFiles("d/", files, "*.png*", "");
    CollectFiles("missing", files, "*", "");
    EXPECT_THAT(files, ElementsAre("d/a.png.png", "d/z.png", "d/sub/图.png", "d/b.png.meta", "d/skip/c.png"));

    files.clear();
    // The question mark stands for one character, not one byte: 图 takes three bytes in UTF-8 and
    // still matches.
    CollectFiles("d", files, "?.png", "");
    EXPECT_THAT(files, ElementsAre("d/z.png", "d/skip/c.png", "d/sub/图.png"));
}

TEST_F(FilesTest, TheWebResourcePathMirrorsTheApplicationFolder) {
    const Testing::TestEngine engine;
    GetApplication().dataPath = "/Assets/game/Assets";
    EXPECT_EQ(GetWWWResourcePath(), "/WWWResource/game/WWWResource");
}

}  // namespace
