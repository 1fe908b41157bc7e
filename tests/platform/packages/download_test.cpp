/*
 * Drives package downloads against a server that fails on demand, and checks the requests, the
 * callbacks and what the cache holds afterwards. A typical test publishes a version, scripts
 * faults for a file under its content's name, prepares and runs a downloader, then compares the
 * server's request log with the expected addresses and range starts. Files are stored under the
 * digest of their content, so equal content is one download, and a ".part" file carries an
 * interrupted transfer into the next try or run. Some tests run the updater as a separate process,
 * which can be killed or limited without harming the test.
 */
#include <csignal>

#include "package_fixture.h"
#include "support/process.h"

using namespace Platform;
using namespace Testing;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Adds to the package fixture a readable request log, checks on progress reports, and a command
// line for an updater process that keeps its data in a folder of its own.
class DownloadTest : public PackageFixture {
protected:
    /// Each request for the file as "<address>@<range start>".
    std::vector<std::string> RequestsFor(std::string_view content) const {
        std::vector<std::string> texts;
        for (const auto& request : server.Requests(NameOf(content))) {
            texts.push_back(request.address + "@" + std::to_string(request.rangeStart));
        }
        return texts;
    }

    /// Checks every progress report of `downloader`.
    static void Watch(Downloader& downloader) {
        // The lambda is not mutable, so what it remembers between reports lives behind shared
        // pointers.
        downloader.onProgress = [last = std::make_shared<DownloadProgress>(),
                                 frame = std::make_shared<std::int64_t>(-1)](const DownloadProgress& now) {
            EXPECT_GE(now.currentBytes, last->currentBytes);
            EXPECT_LE(now.currentBytes, now.totalBytes);
            EXPECT_LE(now.currentCount, now.totalCount);
            // Requires a later frame than that of the report before, so at most one report per
            // frame. The start value of -1 lets a report in frame 0 pass.
            EXPECT_GT(GetTime().FrameCount(), std::exchange(*frame, GetTime().FrameCount()));
            *last = now;
        };
    }

    std::vector<std::string> Updater() const {
        return {ProgramPath("update-package"), engine.appFolder.Path(), otherData.Path(), server.Url(),
                publisher.PublicPem()};
    }

    const std::string big = Content(100'000);
    TempDir otherData;
};

TEST_F(DownloadTest, FetchesEachMissingContentOnceAndNothingThatIsLocal) {
    publisher.Publish(builtIn, "Other", "1", {{"x", "shipped with another package"}});
    Serve("1", {{"a", "shipped with another package"},
                {"b", big},
                {"copy of b", big},
                {"c", "small"},
                {"empty", ""}});
    const auto downloader = Prepare();
    // Only "b" and "c" count: "copy of b" shares the content of "b", "a" is found among the
    // built-in files although another package shipped it, and the empty file needs no transfer.
    // That makes 100'000 + 5 bytes.
    EXPECT_EQ(downloader->TotalCount(), 2);
    EXPECT_EQ(downloader->TotalBytes(), 100'005);
    EXPECT_THAT(Load("b"), HasSubstr("has not been downloaded"));

    std::vector<std::string> events;
    Watch(*downloader);
    downloader->onFileStart = [&](const AssetInfo& file) { events.push_back(file.path); };
    downloader->onFinish = [&](bool succeeded) { events.emplace_back(succeeded ? "done" : "failed"); };
    ASSERT_EQ(Run(downloader), "");
    EXPECT_THAT(events, ElementsAre("b", "c", "done"));
    EXPECT_EQ(downloader->CurrentBytes(), 100'005);
    EXPECT_EQ(downloader->CurrentCount(), 2);
    EXPECT_EQ(Load("copy of b"), big);
    EXPECT_EQ(Load("a") + Load("empty"), "shipped with another package");

    NextRun();
    const auto empty = Prepare();
    // With nothing to fetch, Begin has to finish at once: no engine step comes between it and the
    // check.
    empty->Begin();
    EXPECT_TRUE(empty->Succeeded());

    // The second package wants content that the first already has. It must get it without a
    // request, and still have it after the first package's cache is cleared, so the log at the end
    // shows a single transfer.
    publisher.Publish(server.folder.Path(), "Second", "1", {{"moved", big}});
    ASSERT_EQ(UpdateManifest(Package("Second")), "");
    EXPECT_EQ(Run(Package("Second").CreateDownloader({})), "");
    ASSERT_EQ(Outcome(Package().ClearCache()), "");
    EXPECT_TRUE(Package("Second").LoadAsset("moved", AssetType::Text)->HasAsset());
    EXPECT_THAT(RequestsFor(big), ElementsAre("main@0"));
}

TEST_F(DownloadTest, TagsSelectFilesAndAJoinCountsSharedOnesOnce) {
    Serve("1", {{"inner", "1"},
                {"both", "22"},
                {"extend", "4444"},
                {"untagged", "88888888"},
                {"tags.json", R"({"Inner": ["inner", "both"], "Extend": ["extend", "both"]})"}});
    ASSERT_EQ(UpdateManifest(), "");
    const auto downloader = Package().CreateDownloader({"Inner"}, {});
    downloader->Join(*Package().CreateCacheDownloader({"Extend"}, {}));
    // "inner" has 1 byte, "both" 2 and "extend" 4. Counting "both" for each of the two tags would
    // give 9.
    EXPECT_EQ(downloader->TotalBytes(), 7);
    EXPECT_EQ(Run(downloader), "");
    EXPECT_EQ(Cached(), (Names{NameOf("1"), NameOf("22"), NameOf("4444")}));
}

TEST_F(DownloadTest, RecoversFromEachFaultAndResumesWhereItCan) {
    using enum Fault;
    // Each case pairs the faults, one per request, with the requests they should cause. Cut sends
    // half of what was asked for: 50'000 of 100'000, then 25'000 of the remaining 50'000, hence a
    // third request at 75'000. A failed try moves on to the other address. When a resumed transfer
    // is refused or ends with the wrong digest, the same address is asked again from 0, while an
    // ignored range needs no new request because the whole file is already arriving.
    const std::pair<std::deque<Fault>, std::vector<std::string>> cases[] = {
        {{ErrorStatus, ErrorStatus, ErrorStatus}, {"main@0", "fallback@0", "main@0", "fallback@0"}},
        {{Cut, Cut}, {"main@0", "fallback@50000", "main@75000"}},
        {{Cut, ErrorStatus}, {"main@0", "fallback@50000", "main@50000"}},
        {{Cut, IgnoreRange}, {"main@0", "fallback@50000"}},
        {{Cut, RefuseRange}, {"main@0", "fallback@50000", "fallback@0"}},
        {{Cut, WrongBytes}, {"main@0", "fallback@50000", "fallback@0"}},
        {{WrongBytes}, {"main@0", "fallback@0"}},
        {{Endless}, {"main@0", "fallback@0"}},
    };
    unsigned seed = 0;
    for (const auto& [faults, requests] : cases) {
        // A new seed gives each case content, and so a name, of its own. Otherwise the cache would
        // already hold the file, and the log would mix the requests of several cases.
        const std::string content = Content(100'000, ++seed);
        Serve(std::to_string(seed), {{"a", content}});
        server.Script(NameOf(content), faults);
        const auto downloader = Prepare();
        Watch(*downloader);
        EXPECT_EQ(Run(downloader), "");
        EXPECT_EQ(RequestsFor(content), requests);
        EXPECT_EQ(downloader->CurrentBytes(), 100'000);
        EXPECT_TRUE(Load("a") == content);
    }
}

TEST_F(DownloadTest, ALastingFaultIsReportedOnceAndLetsNothingIntoTheCache) {
    Serve("1", {{"dir/a", big}});
    const std::pair<Fault, std::string> cases[] = {
        {Fault::ErrorStatus, "status 503"},
        {Fault::WrongBytes, "digest"},
        {Fault::Endless, "longer than the file"},
        {Fault::Cut, "remaining"},
        {Fault::Stall, "stalled"},
    };
    for (const auto& [fault, reason] : cases) {
        // More faults than two tries can use up, so no request gets a good answer. Each round
        // replaces what the round before left in the script.
        server.Script(NameOf(big), std::deque(9, fault));
        // Only the stalled case has to wait for the time-out, so it alone gets a short one. The
        // others must fail for their own reason long before 60 s.
        const auto downloader = Prepare({.furtherTries = 1, .timeout = fault == Fault::Stall ? 200ms : 60s});
        std::vector<std::string> reports;
        // The callback refers to the local pointer. Capturing a copy of it would make the
        // downloader own itself and never be destroyed.
        downloader->onError = [&](const std::string& package, const std::string& file,
                                  const std::string& error) {
            // Each report adds three strings, so exactly three elements below mean exactly one
            // report. Cancelling from inside the callback must neither add a second report nor
            // replace the reason that Run returns.
            reports.insert(reports.end(), {package, file, error});
            downloader->Cancel();
        };
        EXPECT_THAT(Run(downloader), HasSubstr(reason));
        EXPECT_THAT(reports, ElementsAre("Pack", "dir/a", HasSubstr(reason)));
        EXPECT_FALSE(Cached().contains(NameOf(big)));
    }
}

TEST_F(DownloadTest, ASlowTransferOutlastsTheTimeOut) {
    const std::string content = Content(150);
    Serve("1", {{"a", content}});
    server.Script(NameOf(content), {Fault::Drip});
    // 150 bytes at 20 ms each take at least 3 s, longer than the time-out of 2 s. The time-out
    // must therefore measure silence and not the whole transfer, and with no further tries a
    // single interruption would fail the test.
    EXPECT_EQ(Run(Prepare({.furtherTries = 0, .timeout = 2s})), "");
}

TEST_F(DownloadTest, WhatAnEarlierRunLeftNeverCostsATry) {
    Serve("1", {{"a", big}});
    // The leftovers are a complete file, one that is too long, one of the right size with wrong
    // bytes, and a short wrong beginning.
    for (const std::string& left : {big, big + "more", std::string(big.size(), 0), std::string("junk")}) {
        WriteFile(cache / (NameOf(big) + ".part"), left);
        EXPECT_EQ(Run(Prepare({.furtherTries = 0})), "");
        EXPECT_EQ(Cached(), Names{NameOf(big)});
        EXPECT_TRUE(Load("a") == big);
        // Without this the next round would find the finished file and never look at its leftover.
        ASSERT_EQ(Outcome(Package().ClearCache()), "");
    }
    // The complete leftover needs no request. The overlong one and the zeros are each dropped for
    // a request from 0. "junk" is resumed at 4, fails the digest and is fetched again from 0,
    // which must not count as a try, as none is left.
    EXPECT_THAT(RequestsFor(big), ElementsAre("main@0", "main@0", "main@4", "main@0"));
}

TEST_F(DownloadTest, RunsWithoutFramesAndWithinItsLimitsOfFilesAndCallbackTime) {
    Files files;
    for (unsigned i = 0; i < 30; ++i) files[std::to_string(i)] = Content(1000, i);
    Serve("1", files);
    for (const auto& [path, content] : files) server.Script(NameOf(content), {Fault::Stall});
    auto downloader = Prepare({.parallelFiles = 4});
    downloader->Begin();
    // The engine is not stepped here, so the transfers have to start and run without frames. Four
    // of thirty stall, which is the limit on parallel files.
    ASSERT_TRUE(Eventually([&] { return server.Stalled() == 4; }));
    // Dropping the downloader has to end its transfers, which the server sees as clients that
    // leave.
    downloader.reset();
    ASSERT_TRUE(Eventually([&] { return server.Stalled() == 0; }));
    // These four are ".part" files with the first half of their content.
    EXPECT_EQ(Cached().size(), 4U);

    // Takes back the stalls that the files not yet requested still have in store.
    for (const auto& [path, content] : files) server.Script(NameOf(content), {});
    downloader = Prepare({.parallelFiles = 4});
    int started = 0;
    downloader->onFileStart = [&](const AssetInfo&) {
        ++started;
        engine.clock->seconds += 0.05;
    };
    downloader->Begin();
    // A new downloader finds nothing missing once all files are in the cache. By then the
    // transfers are over, but no step has delivered their callbacks yet.
    ASSERT_TRUE(Eventually([&] { return Package().CreateDownloader({})->TotalCount() == 0; }));
    PackageManager::Initialize().SetTimeBudget(120ms);
    engine.Step();
    // Each callback moves the engine's clock on by 50 ms. After two, 100 ms are used and the
    // budget of 120 ms still allows another; after the third, at 150 ms, the rest waits for later
    // frames.
    EXPECT_EQ(started, 3);
    EXPECT_EQ(Outcome(downloader), "");
    EXPECT_EQ(started, 30);
}

TEST_F(DownloadTest, ANewDownloaderTakesOverAtOnceFromACancelledOne) {
    Serve("1", {{"a", big}});
    server.Script(NameOf(big), {Fault::Stall});
    const auto old = Prepare();
    old->onFinish = [](bool) { ADD_FAILURE(); };
    old->Begin();
    ASSERT_TRUE(engine.StepUntil([&] { return old->CurrentBytes() == 50'000; }));

    old->Cancel();
    EXPECT_THAT(old->Error(), HasSubstr("cancelled"));
    // A cancelled downloader must stay ended: a transfer started here would show up as an extra
    // request below.
    old->Begin();
    // The new downloader has to continue from the 50'000 bytes of the old one, so the old transfer
    // must have let go of the partial file.
    EXPECT_EQ(Run(Package().CreateDownloader({})), "");
    EXPECT_THAT(RequestsFor(big), ElementsAre("main@0", "main@50000"));
    EXPECT_TRUE(Load("a") == big);
}

TEST_F(DownloadTest, EndingTheEngineStopsTransfersAndTheNextRunResumes) {
    Serve("1", {{"a", big}});
    server.Script(NameOf(big), {Fault::Stall});
    // Held across the restart on purpose: an operation that outlives its engine must not keep
    // transferring.
    const auto survivor = Prepare();
    survivor->Begin();
    ASSERT_TRUE(Eventually([&] { return HasPartial(big, 50'000); }));
    NextRun();
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_THAT(RequestsFor(big), ElementsAre("main@0", "main@50000"));
}

TEST_F(DownloadTest, UnlistedFilesGoOnceTheUpdateIsCompleteEvenIfItNeededNoDownload) {
    Serve("1", {{"a", "kept"}, {"b", "replaced"}});
    ASSERT_EQ(Run(Prepare()), "");
    WriteFile(cache / (NameOf("abandoned") + ".part"), "aban");

    Serve("2", {{"a", "kept"}, {"b", "new"}});
    server.Script(NameOf("new"), {Fault::ErrorStatus});
    // The one scripted error uses up the only try, so the update stays incomplete and the replaced
    // file has to remain. The next run completes it, and then both "replaced" and the abandoned
    // partial file go.
    EXPECT_NE(Run(Prepare({.furtherTries = 0})), "");
    EXPECT_TRUE(Cached().contains(NameOf("replaced")));
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Cached(), (Names{NameOf("kept"), NameOf("new")}));

    Serve("3", {{"a", "kept"}});
    // The downloader is dropped without Begin. Version 3 needs nothing new, so "new" has to go
    // even though no download ever finishes.
    Prepare();
    engine.Restart();
    EXPECT_EQ(Cached(), Names{NameOf("kept")});
}

// Nothing in the cache makes folders, so one found there was put there, and what it holds may be anyone's.
TEST_F(DownloadTest, AFolderFoundInTheCacheIsNeverLookedInto) {
    Serve("1", {{"a", "one"}, {"b", "two"}});
    // This is where the partial file of "two" would be written, so the folder blocks that download
    // until the test itself removes it.
    const std::filesystem::path listed = cache / (NameOf("two") + ".part");
    const std::filesystem::path unlisted = cache / (NameOf("gone") + ".part");
    const std::filesystem::path empty = cache / (NameOf("empty") + ".part");
    WriteFile(listed / "precious", "listed");
    WriteFile(unlisted / "precious", "unlisted");
    std::filesystem::create_directories(empty);

    EXPECT_THAT(Run(Prepare({.furtherTries = 0})), HasSubstr(listed.string() + ": Is a directory"));
    EXPECT_EQ(ReadFileText(listed / "precious"), "listed");
    std::filesystem::remove_all(listed);
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("b"), "two");
    EXPECT_EQ(ReadFileText(unlisted / "precious"), "unlisted");
    // An empty folder may be removed, since nothing is lost with it. The one with a file in it has
    // to stay.
    EXPECT_FALSE(std::filesystem::exists(empty));
}

TEST_F(DownloadTest, AfterKillsAtAnyPointTheCacheHoldsOnlyWholeFilesAndTheNextRunCompletes) {
    // The big file stalls in each of the killed runs, so the updater cannot finish before it is
    // killed. The seeds of the small files start at 2 because the big one is made with seed 1.
    Files files{{"0 big", big}};
    for (unsigned i = 0; i < 300; ++i) files[std::to_string(i + 1)] = Content(20'000, i + 2);
    Serve("1", files);
    // Points Cached() at the data folder of the updater process instead of the fixture's engine.
    cache = otherData / "packages/Pack";
    server.Script(NameOf(big), std::deque(99, Fault::Stall));
    for (const std::size_t reached : {1, 60, 150, 250}) {
        Process updater(Updater());
        // The first round kills as soon as one file appears. Later rounds start with the files of
        // earlier ones already counted, so they also wait for a stalled transfer.
        ASSERT_TRUE(
            Eventually([&] { return Cached().size() >= reached && (reached == 1 || server.Stalled() > 0); }));
        updater.Signal(SIGKILL);
        ASSERT_EQ(updater.Wait(), 128 + SIGKILL);
        for (const std::string& name : Cached()) {
            // Partial files, and the kept manifest's temporary one, are not yet under their names.
            EXPECT_TRUE(name.ends_with(".part") || name.ends_with(".tmp") ||
                        NameOf(ReadFileText(cache / name)) == name)
                << name;
        }
    }

    const Names before = Cached();
    // What is already in the cache can no longer be fetched, so the last run succeeds only if it
    // keeps those files. Names of partial files do not exist on the server, and removing them does
    // nothing.
    for (const std::string& name : before) std::filesystem::remove(server.folder / name);
    server.Script(NameOf(big), {});
    ASSERT_EQ(Process(Updater()).Wait(), 0);
    // 301 entries, one for each file, leave no room for a partial or temporary one.
    EXPECT_EQ(Cached().size(), files.size());
    for (const auto& [path, content] : files) EXPECT_TRUE(ReadFileText(cache / NameOf(content)) == content);
}

TEST_F(DownloadTest, ADiskThatFailsGivesTheSystemsReasonAndIsNotTriedAgain) {
    Serve("1", {{"a", big}});
    auto limited = Updater();
    // No file may grow beyond 30'000 bytes, so writing fails in the middle of the transfer.
    limited.insert(limited.begin(), {"prlimit", "--fsize=30000"});
    Process updater(limited);
    EXPECT_EQ(updater.Wait(), 1);
    EXPECT_THAT(updater.Output(), HasSubstr("File too large"));
    EXPECT_EQ(Process(Updater()).Wait(), 0);
    // One request from each process: the failed one did not try again, and the next went on after
    // the 30'000 bytes that had fitted.
    EXPECT_THAT(RequestsFor(big), ElementsAre("main@0", "main@30000"));

    // Not even a privileged user can make a folder here.
    GetApplication().persistentDataPath = "/proc/self";
    // Prepare expects the update to succeed, so this error has to come from the download, the
    // first step that cannot do without the folder.
    EXPECT_THAT(Run(Prepare()), HasSubstr("cannot create /proc/self/packages/Pack: "));
}

}  // namespace
