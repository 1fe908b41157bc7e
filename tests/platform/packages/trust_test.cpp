// The chain of trust: key, manifest, digest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "package_fixture.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/packages/package_cache.h"

using namespace Platform;
using namespace Testing;
using testing::HasSubstr;
using testing::ThrowsMessage;
namespace fs = std::filesystem;

namespace {

using TrustTest = PackageFixture;

// However an update is refused, the package must stay on version 1 and go on serving its built-in
// content. Each case spoils one link of the chain for version 2.
TEST_F(TrustTest, AManifestIsUsedOnlyIfSignedForThisKeyPackageAndVersion) {
    Ship("1", {{"a", "built in"}});
    // It names the same asset "a" as the genuine package, so a manifest taken by mistake would
    // show up at once in what Load("a") returns.
    const Files evil{{"a", "evil"}};
    const fs::path folder = server.folder.Path();
    const fs::path manifest = folder / "Pack-2.manifest";
    // Publishes with the fixture's own publisher and renames manifest and signature together, so
    // the two still fit each other. Only the package name or version stated inside is wrong:
    // passOff("Other", "2") serves Other-2.manifest as Pack-2.manifest. Pack.version is written
    // last, so that the client asks for version 2 whatever was published.
    const auto passOff = [&](const std::string& package, const std::string& version) {
        publisher.Publish(folder, package, version, evil);
        const std::string other = folder / (package + "-" + version + ".manifest");
        fs::rename(other, manifest);
        fs::rename(other + ".sig", manifest.string() + ".sig");
        WriteFile(folder / "Pack.version", "2");
    };
    // The text beside each attack must occur in the error, which shows that the update failed at
    // the intended check and not at some earlier one.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { PackagePublisher().Publish(folder, "Pack", "2", evil); },
         "does not fit this application's key"},
        {[&] { WriteFile(manifest, ReplaceAll(ReadFileText(manifest), "\"a\"", "\"b\"")); }, "does not fit"},
        {[&] { WriteFile(folder / "Pack-2.manifest.sig", "short"); }, "does not fit"},
        {[&] { fs::remove(folder / "Pack-2.manifest.sig"); }, "status 404"},
        {[&] {
             // Two faults are scripted because a failed request may be tried again at the other
             // address, as the end of this test shows for an error status. The limit is 32 * 1024
             // * 1024 bytes.
             server.Script("Pack-2.manifest", {Fault::Endless, Fault::Endless});
         },
         "longer than 33554432"},
        {[&] { passOff("Other", "2"); }, "is the manifest of Other version 2"},
        {[&] { passOff("Pack", "0"); }, "is the manifest of Pack version 0"},
        {[&] { WriteFile(folder / "Pack.version", "../../x"); }, "a version in Pack.version must be"},
        {[&] { WriteFile(folder / "Pack.version", "2?x=#"); }, "a version in Pack.version must be"},
        {[&] {
             server.Script("Pack.version", {Fault::Endless, Fault::Endless});
         },
         "longer than 256"},
    };
    for (const auto& [attack, error] : cases) {
        // Publishing afresh undoes the files that the previous case removed, renamed or overwrote.
        Serve("2", {{"a", "genuine"}});
        attack();
        EXPECT_THAT(UpdateManifest(), HasSubstr(error));
        EXPECT_EQ(Package().Version(), "1");
        EXPECT_EQ(Load("a"), "built in");
    }
    // A version handed in by the caller is held to the same form as one read from Pack.version.
    EXPECT_THAT(Outcome(Package().UpdateManifest("../2", patience)), HasSubstr("a version must be"));

    // The line end after the version is dropped, so "2\r\n" selects version "2". The single
    // scripted error hits the first request, and the last one must therefore have gone to the
    // fallback address.
    WriteFile(folder / "Pack.version", "2\r\n");
    server.Script("Pack.version", {Fault::ErrorStatus});
    EXPECT_EQ(UpdateManifest(), "");
    EXPECT_EQ(Package().Version(), "2");
    EXPECT_EQ(server.Requests("Pack.version").back().address, "fallback");
    EXPECT_EQ(server.Requests("Pack.version").back().timeStamp, "1700000000");
}

// The signature answers with 404 at once while the manifest stalls. The update must end on the
// first failure instead of waiting for both answers.
TEST_F(TrustTest, AMissingSignatureIsReportedWithoutWaitingForItsManifest) {
    Serve("2", {{"a", "genuine"}});
    fs::remove(server.folder / "Pack-2.manifest.sig");
    server.Script("Pack-2.manifest", {Fault::Stall});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(UpdateManifest(), HasSubstr("status 404"));
    // Waiting for the manifest would take all the patience, however quick the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, patience / 2);
}

// The kept pair is checked against each other again in every run. As long as they fit, only
// Pack.version is asked for.
TEST_F(TrustTest, AKeptManifestAndItsSignatureSaveBothFetchesOnlyWhileTheyFitEachOther) {
    Serve("1", {{"a", "one"}});
    const fs::path published = server.folder / "Pack-1.manifest.sig";
    const fs::path kept = cache / "manifest.sig";
    const std::string signature = ReadFileText(published);
    // Requests for the signature come first, those for the manifest second. The counts grow
    // through the whole test, so the cases below compare them with a count taken just before.
    const auto fetches = [&] {
        return std::pair(server.Requests("Pack-1.manifest.sig").size(),
                         server.Requests("Pack-1.manifest").size());
    };
    ASSERT_EQ(UpdateManifest(), "");
    NextRun();
    ASSERT_EQ(UpdateManifest(), "");
    EXPECT_EQ(fetches(), std::pair(1UL, 1UL));
    EXPECT_EQ(server.Requests("Pack.version").size(), 2U);

    std::string flipped = signature;
    // One changed bit keeps the signature's length, so unlike "short" it can be told from the good
    // one only by verifying it.
    flipped[5] ^= 1;
    // Swaps the digest of "one" for that of "bad". The manifest still reads well and names a file
    // that exists in the cache, so nothing but the signature gives it away.
    const auto damageManifest = [&] {
        WriteFile(cache / "manifest",
                  ReplaceAll(ReadFileText(cache / "manifest"), NameOf("one"), NameOf("bad")));
    };
    // A damaged signature costs one fetch, {1, 0}, since the new one fits the kept manifest. A
    // damaged manifest costs {1, 1}: the fetched signature does not fit it either, so the manifest
    // is fetched as well. With a bad signature on the server both are fetched too, and the update
    // fails.
    const struct {
        std::function<void()> damage;
        bool serverSignatureFits;
        std::pair<std::size_t, std::size_t> fetched;
    } cases[] = {
        {[&] { WriteFile(kept, "short"); }, true, {1, 0}},
        {[&] { fs::remove(kept); }, true, {1, 0}},
        {[&] { WriteFile(kept, flipped); }, true, {1, 0}},
        {damageManifest, true, {1, 1}},
        // What is fetched again is used only if it checks out, and the damaged copy never.
        {[&] { WriteFile(kept, flipped); }, false, {1, 1}},
        {damageManifest, false, {1, 1}},
    };
    for (const auto& [damage, serverSignatureFits, fetched] : cases) {
        // A manifest that is used unchecked would give "bad".
        WriteFile(cache / NameOf("bad"), "bad");
        damage();
        WriteFile(published, serverSignatureFits ? signature : flipped);
        // Taken after the damage and before the next run, so that the differences below belong to
        // this case alone.
        const auto before = fetches();
        NextRun();
        if (serverSignatureFits) {
            EXPECT_EQ(Run(Prepare()), "");
            EXPECT_EQ(Load("a"), "one");
        } else {
            EXPECT_THAT(UpdateManifest(), HasSubstr("does not fit"));
            // Nothing was shipped with the application here, so after a refused update there is no
            // older manifest to fall back on.
            EXPECT_THAT(Load("a"), HasSubstr("has no manifest"));
        }
        EXPECT_EQ(fetches().first - before.first, fetched.first);
        EXPECT_EQ(fetches().second - before.second, fetched.second);
    }

    // A good fetch keeps the manifest with its signature again.
    WriteFile(published, signature);
    NextRun();
    ASSERT_EQ(UpdateManifest(), "");
    // The update before this one stored a fitting pair, so one more run must leave both counts
    // unchanged.
    const auto before = fetches();
    NextRun();
    EXPECT_EQ(UpdateManifest(), "");
    EXPECT_EQ(Load("a"), "one");
    EXPECT_EQ(fetches(), before);
}

// Writing through a link would change a file outside the cache. The three links cover a target
// that is longer than the new content, one that does not exist and one that is shorter.
TEST_F(TrustTest, LinksPlantedInTheCacheLeaveTheirTargetsAsTheyWere) {
    Serve("1", {{"a", "one"}});
    const TempDir outside;
    const fs::path longer = WriteFile(outside / "longer", "longer than one");
    // "o" is the true beginning of "one", so a download that followed the link would take it for a
    // partial file worth resuming and append "ne" to the target.
    const fs::path shorter = WriteFile(outside / "shorter", "o");
    fs::create_directories(cache);
    fs::create_symlink(longer, cache / "manifest");
    // Opening this link for writing would create the file "absent", which the check further down
    // would find.
    fs::create_symlink(outside / "absent", cache / "manifest.sig");
    fs::create_symlink(shorter, cache / (NameOf("one") + ".part"));

    ASSERT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("a"), "one");
    EXPECT_EQ(ReadFileText(longer), "longer than one");
    EXPECT_EQ(ReadFileText(shorter), "o");
    EXPECT_FALSE(fs::exists(outside / "absent"));
    for (const std::string kept : {"manifest", "manifest.sig"}) {
        // The links must have given way to plain files that hold exactly what the server
        // published.
        EXPECT_FALSE(fs::is_symlink(cache / kept)) << kept;
        EXPECT_EQ(ReadFileText(cache / kept), ReadFileText(server.folder / ("Pack-1." + kept))) << kept;
    }
    EXPECT_FALSE(fs::is_symlink(cache / NameOf("one")));

    // A partial file that a link stands for is started afresh, even one longer than its asset.
    Serve("2", {{"a", "two"}});
    fs::create_symlink(longer, cache / (NameOf("two") + ".part"));
    NextRun();
    ASSERT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("a"), "two");
    EXPECT_EQ(ReadFileText(longer), "longer than one");
}

// The damage marker of a built-in file and a download's partial file alike.
TEST_F(TrustTest, WhatStandsAtAPartialFilesNameIsReplacedRatherThanFollowedOrWaitedFor) {
    const fs::path other = engine.dataFolder / "other";  // on the cache's file system, for a second name
    std::vector<int>
        pipeEnds;  // held, so that an open which waited for one would write into the pipe instead
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        // What `other` must hold at the end. It also decides whether the file exists before
        // planting, which a hard link needs and a dangling link must not have.
        const char* otherAfter;  // nullptr: nothing there
    } cases[] = {
        {"a pipe",
         [&](const fs::path& part) {
             ASSERT_EQ(mkfifo(part.c_str(), 0600), 0);
             // A non-blocking open for reading returns at once without a writer. While this end is
             // held, opening the pipe for writing succeeds as well.
             pipeEnds.push_back(open(part.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         },
         nullptr},
        {"a second name", [&](const fs::path& part) { fs::create_hard_link(other, part); }, "o"},
        {"a dangling link", [&](const fs::path& part) { fs::create_symlink(other, part); }, nullptr},
    };
    // Gives each case its own version and contents, so that no case finds files of an earlier one.
    // The first ships version "1" and serves "1.1", with contents from seeds 1 and 101.
    unsigned seed = 0;
    // Each case in a call of its own, so that a failed assertion ends only that case.
    const auto check = [&](const std::function<void(const fs::path&)>& plant, const char* otherAfter) {
        const std::string version = std::to_string(++seed);
        const std::string builtInContent = Content(1000, seed);
        const std::string downloaded = Content(1000, seed + 100);
        Ship(version, {{"a", builtInContent}});
        Serve(version + ".1", {{"a", builtInContent}, {"b", downloaded}});
        std::string damaged = builtInContent;
        // The size stays the same, so the damage remains unnoticed until the file is loaded.
        damaged[0] ^= 1;
        WriteFile(builtIn / NameOf(builtInContent), damaged);
        NextRun();
        fs::remove(other);
        if (otherAfter) WriteFile(other, otherAfter);
        const fs::path marker = cache / (NameOf(builtInContent) + ".part");
        fs::create_directories(cache);
        // The same obstacle is planted at both names: the marker that loading "a" leaves behind,
        // and the partial file that downloading "b" writes.
        plant(marker);
        plant(cache / (NameOf(downloaded) + ".part"));

        // Only "b" counts as missing so far. The load of "a" then finds the damage and writes the
        // marker, after which the next Prepare() covers "a" as well.
        EXPECT_EQ(Prepare()->TotalCount(), 1);
        EXPECT_THAT(Load("a"), HasSubstr("the file of a is damaged"));
        struct stat status {};
        // lstat looks at the name itself and does not follow a link. A link count of 1 shows that
        // the marker is a new file and not a second name of `other`.
        ASSERT_EQ(lstat(marker.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_nlink == 1);
        EXPECT_EQ(Run(Prepare()), "");
        // Read only once they are plain files, as the read of a pipe would wait for good.
        for (const std::string& content : {builtInContent, downloaded}) {
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(cache / NameOf(content))));
        }
        EXPECT_TRUE(Load("a") == builtInContent);
        EXPECT_TRUE(Load("b") == downloaded);
        EXPECT_TRUE((fs::exists(other) ? ReadFileText(other) : "nothing") ==
                    (otherAfter ? otherAfter : "nothing"));
        for (const int end : pipeEnds) {
            char byte = 0;
            // Nothing may have been written into the pipe: read gives 0 when there is no writer,
            // or -1 when there is nothing to read yet, but 1 if a byte came through.
            EXPECT_LE(read(end, &byte, 1), 0);
        }
    };
    for (const auto& [what, plant, otherAfter] : cases) {
        SCOPED_TRACE(what);
        check(plant, otherAfter);
        // The list is emptied while its descriptors are closed, so the next case does not read
        // from closed ones. This runs even if an assertion ended the check early.
        for (const int end : std::exchange(pipeEnds, {})) close(end);
    }
}

// The keys are an empty one, text that is no key, and a private key where the public one belongs.
// The direct check, the initialization and a later load must each name the setting.
TEST_F(TrustTest, WithoutAGoodKeyNothingStarts) {
    Ship("1", {{"a", "one"}});
    for (const std::string& key : {std::string(), std::string("junk"), publisher.key.PrivatePem()}) {
        engine.Restart([&](EngineOptions& options) { options.settings.packageKey = key; });
        EXPECT_THAT([] { CheckPackageKey(GetSettings()); },
                    ThrowsMessage<PackageError>(HasSubstr("packageKey")));
        EXPECT_THAT(Outcome(Package().Initialize({})), HasSubstr("packageKey"));
        EXPECT_THAT(Load("a"), HasSubstr("not initialised: \"packageKey\""));
    }
}

// "cont" has 4 bytes instead of 7, which even the low level notices. "CONTENT" has the right size,
// so the low level lets it pass and only the load finds it. Either way the load fails once, the
// file leaves the cache, and the next download restores it.
TEST_F(TrustTest, ADamagedCachedFileIsEvictedAndFetchedAgain) {
    Serve("1", {{"a", "content"}});
    ASSERT_EQ(Run(Prepare()), "");
    const struct {
        const char* damage;
        Level level;
        bool foundAtInitialization;
    } cases[] = {{"cont", Level::Low, true},
                 {"CONTENT", Level::Middle, true},
                 {"CONTENT", Level::High, true},
                 {"CONTENT", Level::Low, false}};
    for (const auto& [damage, level, foundAtInitialization] : cases) {
        WriteFile(cache / NameOf("content"), damage);
        NextRun(level);
        // A file found damaged at initialization counts as missing already, while one that is not
        // found yet leaves nothing to download.
        EXPECT_EQ(Prepare()->TotalCount(), foundAtInitialization ? 1 : 0);
        EXPECT_THAT(Load("a"), testing::StartsWith("error"));
        EXPECT_EQ(Cached(), Names{});
        EXPECT_EQ(Run(Prepare()), "");
        EXPECT_EQ(Load("a"), "content");
    }
}

// Commit and Read race for the same asset. Read may give nothing until the file is there, but it
// must not throw, as it would for a damaged file. Each of the 200 rounds uses new content and so a
// new file name.
TEST(PackageCacheTest, ALoadDuringTheDownloadNeverTakesTheNewFileForDamaged) {
    const TempDir folder;
    PackageCache cache(folder.Path());
    for (int i = 0; i < 200; ++i) {
        const std::string content = std::to_string(i);
        const AssetInfo asset{.size = content.size(), .sha256 = NameOf(content)};
        WriteFile(cache.PartialPath(asset), content);
        // If the assertion below returns early, the destructor of this future waits for the
        // thread, which still uses `cache` and `asset` by reference.
        auto download = std::async(std::launch::async, [&] { cache.Commit(asset); });
        ASSERT_NO_THROW(while (!cache.Read(asset)) std::this_thread::yield());
        // Waits for Commit and throws here whatever it threw.
        download.get();
        ASSERT_TRUE(cache.Has(asset));
    }
}

TEST(PackageCacheTest, OpeningTakesBackTheTemporaryFilesThatNobodyHoldsButKeepsPartialFiles) {
    const TempDir folder;
    const fs::path left = WriteFile(TemporaryPathBeside(folder / "manifest"), "manifest");
    // Lives until the end of the test, so its temporary file is in use while the cache is opened.
    const AtomicFile held(folder / "manifest.sig");
    const fs::path partial = WriteFile(folder / (NameOf("content") + ".part"), "cont");
    // The partial file has to survive because a later download can resume from it, whereas an
    // abandoned temporary file serves nobody.
    PackageCache(folder.Path()).Open(VerifyLevel::Low, {});
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held.Path()));
    EXPECT_EQ(ReadFileText(partial), "cont");
}

// The damaged files keep their sizes, so at first nothing seems to be missing. Loading "a" brings
// the damage to light and the next download in the same run repairs it, while "b" is repaired only
// after a restart.
TEST_F(TrustTest, ADamagedBuiltInFileIsFetchedInThisRunOrTheNext) {
    const Files files{{"a", "first"}, {"b", "second"}};
    Ship("1", files);
    Serve("1", files);
    WriteFile(builtIn / NameOf("first"), "FIRST");
    WriteFile(builtIn / NameOf("second"), "SECOND");
    EXPECT_EQ(Prepare()->TotalCount(), 0);

    EXPECT_THAT(Load("a"), HasSubstr("the file of a is damaged"));
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("a"), "first");

    EXPECT_THAT(Load("b"), HasSubstr("the file of b is damaged"));
    // What the load found out about "b" must outlast the run, or the next Prepare() would again
    // count nothing as missing.
    NextRun();
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("a") + Load("b"), "firstsecond");

    // Without the downloaded copies the package depends on its built-in files again, and the
    // middle level finds both of them damaged without any load.
    ASSERT_EQ(Outcome(Package().ClearCache()), "");
    NextRun(Level::Middle);
    EXPECT_EQ(Prepare()->TotalCount(), 2);
}

}  // namespace
