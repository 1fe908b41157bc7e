/*
 * Packs and unpacks real archives in temporary folders and compares the resulting trees, with the
 * zip and unzip programs as independent partners. Unpacking is tried both as a blocking call,
 * which logs its failures, and as a routine that runs over frames and carries its error. Several
 * tests hold or fail disk syncs through a gate, which also reaches a child process, to see what
 * the folder contains at that moment. The last test needs the right to mount a file system and is
 * skipped without it.
 */
#include "extend/zip.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <set>

#include "extend/app_utils.h"
#include "extend/zip_archive.h"
#include "extend/zip_entry_target.h"
#include "platform/core/text.h"
#include "support/process.h"
#include "support/sync_gate.h"
#include "support/test_engine.h"

using namespace GlobalUtils;
using namespace Platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using Testing::SyncGate;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// Folders are left out, and so are links to folders, which the iterator does not enter. A link to
// a file appears with its target's content. Hidden files are included, so leftover temporary files
// make a comparison fail.
Tree ReadTree(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) tree[entry.path().lexically_relative(root)] = ReadFileText(entry.path());
    }
    return tree;
}

void WriteTree(const fs::path& root, const Tree& tree) {
    for (const auto& [name, content] : tree) WriteFile(root / name, content);
}

/// Whatever has a name that starts with ".", the way temporary files are named, relative to `root`.
std::set<std::string> HiddenNames(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().native().starts_with('.'))
            names.insert(entry.path().lexically_relative(root));
    }
    return names;
}

/// Bytes that deflate cannot shrink.
std::string Noise(std::size_t size) {
    // The seed is fixed, so equal sizes give equal bytes and a test can call this again for the
    // expected content. The top byte of the state is taken, as the low bits of such a generator
    // repeat after short periods.
    std::string noise(size, 0);
    std::uint32_t state = 1;
    for (char& byte : noise) byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
    return noise;
}

struct ZipTest : testing::Test, Testing::TestEngine {
    /// Runs a shell command in `work` and gives its output.
    std::string Shell(const std::string& command) const {
        // The argument after the command becomes $0, so the folder's path needs no quoting of its
        // own. The UTF-8 locale is for names such as 图.
        Testing::Process shell({"sh", "-c", "cd \"$0\" && " + command, work.Path()}, {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(shell.Wait(), 0) << command;
        return shell.Output();
    }

    /// For entry names that no file could give.
    void MakeArchive(const TextPairs& entries) const {
        // Contents go into files named 0, 1 and so on, while the wanted name is given to the
        // archive alone. An entry can thus be called "Pkg/../evil" without such a path being
        // touched here.
        const Testing::TempDir sources;
        Detail::ZipWriter writer(archive);
        int count = 0;
        for (const auto& [name, content] : entries) {
            writer.AddFile(name, WriteFile(sources / std::to_string(count++), content));
        }
        writer.Finish();
    }

    // Uses the current values of `archive` and `dest`, so a test can change them between runs.
    // Reports of later runs are added to those of earlier ones.
    std::shared_ptr<Operation> StartUnpacking() {
        return AppUtils::GetGlobalHost().StartRoutine(
            DeCompressEx(archive, dest, [this](float share) { reports.push_back(share); }));
    }

    // Declared before `archive` and `dest`, whose initialisers use it.
    Testing::TempDir work;
    std::string archive = work / "a.zip";
    fs::path dest = work / "dest";
    std::vector<float> reports;
};

TEST_F(ZipTest, UnzipReadsWhatCompressWrites) {
    const Tree wanted{
        {"Pkg/a.txt", std::string(100'000, 'a')}, {"Pkg/图/b.bin", Noise(5000)}, {"Pkg/empty", ""}};
    WriteTree(appFolder.Path(), wanted);
    // None of these may be packed: a .meta file, a .svn folder, and the older archive that lies in
    // the packed folder and is about to be replaced.
    WriteTree(appFolder.Path(),
              {{"Pkg/a.txt.meta", "x"}, {"Pkg/.svn/entries", "x"}, {"Pkg/self.zip", "old"}});
    // Opening a pipe for reading blocks until a writer comes, so packing must pass it by for this
    // test to end.
    mkfifo((appFolder / "Pkg/b-pipe").c_str(), 0600);
    // 2,147,483,648 bytes, one more than a signed 32-bit number holds; as a hole it takes no room.
    fs::resize_file(WriteFile(appFolder / "Pkg/c-huge", ""), 1ULL << 31);

    Compress(appFolder / "Pkg", appFolder / "Pkg/self.zip");
    fs::copy_file(appFolder / "Pkg/self.zip", archive);
    Shell("unzip a.zip -d out");
    EXPECT_EQ(ReadTree(work / "out/Assets"), wanted);
    // The 100,000 equal letters must have been compressed, as the 5000 bytes of noise cannot
    // shrink.
    EXPECT_LT(fs::file_size(archive), 10'000U);
    const std::string warning = "压缩文件:" + (appFolder / "Pkg/").string();
    EXPECT_THAT(log.Lines(), ElementsAre(StartsWith(warning + "b-pipe has error:"),
                                         StartsWith(warning + "c-huge has error:")));
}

TEST_F(ZipTest, DeCompressReadsWhatZipWritesAndDropsTheFirstLevel) {
    WriteTree(work.Path(),
              {{"Pkg/ResourceBundle/ui/图.bundle", Noise(5000)}, {"Pkg/x.txt", "new"}, {"top", "t"}});
    // An empty folder has an entry of its own in the archive, which must come out as a folder.
    fs::create_directory(work / "Pkg/hollow");
    WriteFile(dest / "x.txt", "old and longer");
    Shell("zip -r a.zip Pkg top");

    // The space and the line break around the path must be trimmed. Unlike the routine, this call
    // overwrites x.txt.
    DeCompress(" " + archive + "\n", dest);
    EXPECT_EQ(ReadTree(dest), (Tree{{"ui/图.bundle", Noise(5000)}, {"x.txt", "new"}, {"top", "t"}}));
    EXPECT_TRUE(fs::is_directory(dest / "hollow"));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ZipTest, FailuresAreLoggedAndAMissingFolderGivesAnEmptyArchive) {
    // A missing source is logged once and still gives an archive, which the next call reads
    // without logging anything.
    Compress(work / "missing", archive);
    DeCompress(archive, dest);
    EXPECT_THAT(log.Lines(), ElementsAre(HasSubstr("missing/ cannot find ")));

    Compress(work.Path(), work / "missing/a.zip");
    DeCompress(WriteFile(archive, "no archive"), dest);
    EXPECT_THAT(log.Errors(), ElementsAre(StartsWith("Compress file:"),
                                          StartsWith("DeCompress file:" + archive + " has error:")));
}

TEST_F(ZipTest, EntryNamesLandInsideTheDestination) {
    // "Pkg" goes as the first level, and so can a ResourceBundle folder, but a file directly in
    // "Pkg/ResourceBundle" keeps it. In "Pkg/ui/../..a/b" the dots cancel "ui", while "..a" is an
    // ordinary name.
    const std::pair<const char*, const char*> cases[] = {
        {"Pkg/StreamingAssets/ResourceBundle/ui/a", "ui/a"},
        {"Pkg/ResourceBundle/a", "ResourceBundle/a"},
        {"ResourceBundle/Pkg/ui/a", "ui/a"},
        {"Pkg\\ui\\a", "ui/a"},
        {"/etc/passwd", "etc/passwd"},
        {"Pkg///etc/passwd", "etc/passwd"},
        {"../a", "a"},
        {"Pkg/ui/../..a/b", "..a/b"},
    };
    for (const auto& [name, path] : cases) {
        const auto target = Detail::TargetOfZipEntry(name);
        EXPECT_EQ(target.folder / target.fileName, path) << name;
    }
    // The length keeps the zero byte in the name; read as a C string, it would end after "Pkg/..".
    EXPECT_THROW(Detail::TargetOfZipEntry(std::string("Pkg/..\0x/a", 10)), std::runtime_error);
}

TEST_F(ZipTest, AnEntryThatWouldLeaveTheDestinationEndsTheUnpacking) {
    fs::create_directories(dest);
    // Points from the destination to `work`, so "Pkg/link/evil" would be written beside the
    // archive.
    fs::create_directory_symlink("..", dest / "link");
    // Some names turn bad only by the cutting: "Pkg/.ResourceBundle/./evil" without
    // "ResourceBundle/" is "Pkg/../evil". The check therefore has to hold for what is left after
    // the cutting, not just for the name as stored.
    for (const char* name : {"Pkg/../evil", "Pkg/a/../../evil", "Pkg/../made/evil", "Pkg\\..\\evil", "Pkg/..",
                             "Pkg/.ResourceBundle/./evil", "Pkg/.StreamingResourceBundle/Assets/./evil",
                             "Pkg/link/evil", "Pkg/link/made/evil"}) {
        SCOPED_TRACE(name);
        // The bad entry stands between two good ones: the first stays unpacked, and the last must
        // not be reached.
        MakeArchive({{"Pkg/first", "1"}, {name, "evil"}, {"Pkg/last", "2"}});
        log.Clear();
        DeCompress(archive, dest);
        const auto routine = StartUnpacking();
        ASSERT_TRUE(Await(routine));
        EXPECT_THAT(routine->Error(), HasSubstr("would leave the destination"));
        // One from the blocking call and one from the routine.
        EXPECT_EQ(log.Count("would leave the destination"), 2);
        EXPECT_EQ(ReadTree(dest), (Tree{{"first", "1"}}));
        // The archive and the destination; an "evil" or "made" beside them would be a third.
        EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), {}), 2);
    }
}

TEST_F(ZipTest, LinksAreNeitherCreatedNorWrittenThrough) {
    WriteFile(work / "outside/file", "precious");
    // Makes dest/file a link to the outside file, which unpacking "Pkg/file" must replace rather
    // than write through. "Pkg/link" is stored as a link, and "Pkg/link/file" would pass through
    // it.
    Shell(
        "mkdir Pkg dest && ln -s ../outside/file dest/file && echo evil >Pkg/file && ln -s ../outside "
        "Pkg/link"
        " && zip --symlinks a.zip Pkg/file Pkg/link Pkg/link/file");
    // The archive holds "precious" for this file, so writing through a link would bring the old
    // text back.
    WriteFile(work / "outside/file", "changed since");

    DeCompress(archive, dest);
    // The link's entry comes out as a plain file that holds the link's text. The entry below it
    // then finds a file where it needs a folder, which is the one error.
    EXPECT_EQ(ReadTree(dest), (Tree{{"file", "evil\n"}, {"link", "../outside"}}));
    EXPECT_EQ(ReadTree(work / "outside"), (Tree{{"file", "changed since"}}));
    EXPECT_EQ(log.Errors().size(), 1U);
}

TEST_F(ZipTest, ADamagedEntryLeavesNoFileForTheNextAttemptToSkip) {
    const Tree files{{"a", "fine"}, {"b", Noise(10'000)}};
    WriteTree(work.Path(), files);
    // Stored without compression, so byte 9000 lies within the noise of "b" and the flipped bit
    // shows in the checksum alone.
    Shell("zip -0 a.zip a b");
    const std::string whole = ReadFileText(archive);
    std::string damaged = whole;
    damaged[9000] ^= 1;

    WriteFile(archive, damaged);
    const auto first = StartUnpacking();
    ASSERT_TRUE(Await(first));
    EXPECT_THAT(first->Error(), HasSubstr("CRC"));
    // The routine keeps files that exist, so a damaged "b" under its own name would survive the
    // second attempt.
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", "fine"}}));

    WriteFile(archive, whole);
    const auto second = StartUnpacking();
    ASSERT_TRUE(Await(second));
    EXPECT_TRUE(second->Succeeded());
    EXPECT_EQ(ReadTree(dest), files);
}

TEST_F(ZipTest, TheRoutineReportsOneSliceAFrameAndKeepsExistingFiles) {
    // A hundredth of this archive lies between the credits for one written file and for two.
    MakeArchive({{"a", Noise(300'000)}, {"b", "b"}, {"kept", "new"}, {"c", "c"}});
    WriteFile(dest / "kept", "old");

    const auto routine = StartUnpacking();
    // The archive has a little over 300,000 bytes, so this is about 1.36.
    EXPECT_THAT(reports, ElementsAre(testing::FloatNear(4096.0F * 100 / fs::file_size(archive), 0.001F)));
    Step();
    EXPECT_THAT(reports, ElementsAre(testing::_, 1));
    EXPECT_FALSE(fs::exists(dest / "c"));
    ASSERT_TRUE(Await(routine));
    EXPECT_TRUE(routine->Succeeded());
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", Noise(300'000)}, {"b", "b"}, {"kept", "old"}, {"c", "c"}}));
    // Finishing adds no report: the two from the first steps are all.
    EXPECT_EQ(reports.size(), 2U);
}

TEST_F(ZipTest, NoFileHasItsNameBeforeItsBytesAreOnTheDiskAndFramesGoOnMeanwhile) {
    SyncGate& gate = SyncGate::Install();
    // Taken before the unpacking and compared at the end, to show that the main thread did no
    // syncs meanwhile.
    const int fromMainThread = gate.FromMainThread();
    MakeArchive({{"Pkg/a", Noise(5000)}, {"Pkg/sub/b", "b"}});
    gate.Hold(true);
    const auto routine = StartUnpacking();
    // Also stops when the routine is done, so one that fails early does not use up the whole wait.
    ASSERT_TRUE(StepUntil([&] { return gate.Held() > 0 || routine->IsDone(); }));

    // Both are written, under other names, and the frames that pass while the disk works are real ones. The
    // unpacking holds the folder meanwhile.
    std::multiset<std::string> written;
    for (const auto& [name, content] : ReadTree(dest)) written.insert(content);
    // Compared by content, as the temporary names are not known. The empty one is the lock file.
    EXPECT_EQ(written, (std::multiset<std::string>{Noise(5000), "b", ""}));
    EXPECT_TRUE(fs::exists(dest / ".unpacking.lock"));
    EXPECT_FALSE(fs::exists(dest / "a") || fs::exists(dest / "sub/b"));
    Advance(1);
    EXPECT_FALSE(routine->IsDone());

    // Named, but not done until the names are on the disk too.
    gate.LetOneGo();
    ASSERT_TRUE(StepUntil([&] { return gate.Held() > 0 || routine->IsDone(); }));
    EXPECT_EQ(ReadTree(dest), (Tree{{".unpacking.lock", ""}, {"a", Noise(5000)}, {"sub/b", "b"}}));
    EXPECT_FALSE(routine->IsDone());

    gate.Hold(false);
    ASSERT_TRUE(Await(routine));
    EXPECT_TRUE(routine->Succeeded());
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", Noise(5000)}, {"sub/b", "b"}}));
    EXPECT_EQ(gate.FromMainThread(), fromMainThread);
}

TEST_F(ZipTest, AFailedSyncEndsTheUnpackingAndLeavesNoFileUnderItsName) {
    SyncGate& gate = SyncGate::Install();
    MakeArchive({{"Pkg/a", "a"}, {"Pkg/sub/b", "b"}});
    WriteFile(dest / "kept", "old");
    gate.FailWith(EIO);

    DeCompress(archive, dest);
    EXPECT_THAT(log.Errors(), ElementsAre(AllOf(StartsWith("DeCompress file:" + archive + " has error:"),
                                                HasSubstr(std::strerror(EIO)))));
    // The tree includes hidden files, so this also shows that the lock and the temporary files are
    // gone.
    EXPECT_EQ(ReadTree(dest), (Tree{{"kept", "old"}}));

    const auto routine = StartUnpacking();
    ASSERT_TRUE(Await(routine));
    EXPECT_THAT(routine->Error(), HasSubstr(std::strerror(EIO)));
    EXPECT_EQ(ReadTree(dest), (Tree{{"kept", "old"}}));

    gate.FailWith(0);
    const auto again = StartUnpacking();
    ASSERT_TRUE(Await(again));
    // Succeeds only if the two failed runs let go of the folder.
    EXPECT_TRUE(again->Succeeded());
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", "a"}, {"sub/b", "b"}, {"kept", "old"}}));
}

TEST_F(ZipTest, TheNextUnpackingTakesBackTheTemporaryFilesOfOneThatWasKilled) {
    SyncGate& gate = SyncGate::Install();
    MakeArchive({{"Pkg/a", Noise(5000)}, {"Pkg/sub/b", "b"}});
    gate.Hold(true);
    // A process of its own, as SIGKILL gives it no chance to clean up and the test must live on.
    Testing::Process killed({Testing::ProgramPath("unpack-archive"), archive, dest});
    ASSERT_TRUE(Testing::Eventually([&] { return gate.Held() > 0; }));
    // Must come before the gate opens, or the process would go on and name its files.
    killed.Signal(SIGKILL);
    ASSERT_EQ(killed.Wait(), 128 + SIGKILL);
    gate.Hold(false);
    // Its batch, killed before it was named, and its hold on the folder.
    ASSERT_EQ(HiddenNames(dest).size(), 3U);
    ASSERT_TRUE(HiddenNames(dest).contains(".unpacking.lock"));

    // Names of the same kind that stay: a link, a folder, and a file that this process is writing still.
    const fs::path outside = WriteFile(work / "outside", "precious");
    const std::string link = ".0123456789abcdef.tmp";
    const std::string folder = "sub/.fedcba9876543210.tmp";
    fs::create_symlink(outside, dest / link);
    fs::create_directories(dest / folder);
    // Has a temporary file in the same folder for as long as it lives, which the unpacking must
    // tell from those of the dead process.
    const AtomicFile ours(dest / "a");

    const auto second = StartUnpacking();
    ASSERT_TRUE(Await(second));
    EXPECT_TRUE(second->Succeeded());
    EXPECT_EQ(ReadFileText(dest / "a"), Noise(5000));
    EXPECT_EQ(ReadFileText(dest / "sub/b"), "b");
    // The lock and the killed batch are gone; what looked alike is still there.
    EXPECT_EQ(HiddenNames(dest), (std::set<std::string>{link, folder, ours.Path().filename().string()}));
    EXPECT_EQ(ReadFileText(outside), "precious");
}

TEST_F(ZipTest, AnUnpackingIntoAFolderThatAnotherIsWritingToFailsAndWritesNothing) {
    SyncGate& gate = SyncGate::Install();
    MakeArchive({{"Pkg/a", "first"}});
    gate.Hold(true);
    Testing::Process first({Testing::ProgramPath("unpack-archive"), archive, dest});
    ASSERT_TRUE(Testing::Eventually([&] { return gate.Held() > 0; }));

    // The first process already has its own archive as an argument, so the change affects the
    // later runs alone.
    archive = work / "b.zip";
    MakeArchive({{"Pkg/a", "second"}, {"Pkg/b", "second"}});
    const auto second = StartUnpacking();
    ASSERT_TRUE(Await(second));
    EXPECT_THAT(second->Error(), HasSubstr("another unpacking is writing to " + dest.string()));
    DeCompress(archive, dest);
    EXPECT_TRUE(log.Contains("another unpacking is writing to"));

    gate.Hold(false);
    ASSERT_EQ(first.Wait(), 0);
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", "first"}}));
    const auto third = StartUnpacking();
    ASSERT_TRUE(Await(third));
    EXPECT_TRUE(third->Succeeded()) << third->Error();
    // The third run keeps the "a" that the first process wrote and adds "b".
    EXPECT_EQ(ReadTree(dest), (Tree{{"a", "first"}, {"b", "second"}}));
}

// The files that an unpacking replaces are freed only as its batches are named, so its batches must stay
// small for it to fit where the new files take little more room than the old.
TEST_F(ZipTest, AnUnpackingNeedsLittleMoreRoomThanWhatItReplaces) {
    // A file system of the test's own, which ends with the process, or with the unmount below.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "cannot make a mount namespace: " << std::strerror(errno);
    }
    const fs::path small = work / "small";
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16m") != 0) {
        GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    }
    // The deleter runs even for a null pointer, so the file system is detached however the test
    // ends, and before the fixture removes `work`.
    const std::shared_ptr<void> unmount(nullptr, [&](void*) { umount2(small.c_str(), MNT_DETACH); });

    // 10 MiB of files, replaced by as much, with 6 MiB left.
    Tree old, replacing;
    TextPairs entries;
    // 25 files of 400 KiB are 10,000 KiB. Old and new together would need about 19.5 MiB, more
    // than the 16 there are.
    for (unsigned i = 0; i < 25; ++i) {
        const std::string name = "file-" + std::to_string(i);
        old[name] = std::string(400 << 10, 'o');
        replacing[name] = Noise(400 << 10);
        entries.emplace_back("Pkg/" + name, replacing[name]);
    }
    WriteTree(small, old);
    // The archive lies outside the small file system and takes none of its room.
    MakeArchive(entries);

    DeCompress(archive, small);
    EXPECT_THAT(log.Errors(), IsEmpty());
    // Not EXPECT_EQ, which would print megabytes of noise on a failure.
    EXPECT_TRUE(ReadTree(small) == replacing);
}

}  // namespace
