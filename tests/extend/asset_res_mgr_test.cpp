/*
 * Tests the asset manager against real packages on disk. The fixture publishes three small
 * packages signed with a test key, opens them without any server to download from, and only then
 * adds the manager. Tests take instances of templates, destroy them and move the engine's clock to
 * see when the manager lets a template go. The log is checked as part of each result, so where it
 * is cleared matters. The tests at the end use a bare engine for missing packages, missing
 * arguments and web requests.
 */
#include "extend/asset_res_mgr.h"

#include "platform/core/digest.h"
#include "platform/packages/package_manager.h"
#include "support/http_test_server.h"
#include "support/package_publisher.h"
#include "support/test_engine.h"

using namespace Platform;
using namespace Testing;
using AssetRes::AssetResMgr;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;

namespace {

// The position shows that an instance was built from this text. Its hash also names the stored
// file, which SetStoredTemplate relies on.
constexpr const char* templateText = R"({"name": "Stored", "position": [1, 2, 3]})";

// Gives empty addresses, so whatever a package needs must already lie in the app folder.
struct NoServer final : IRemoteServices {
    std::string GetRemoteMainURL(const std::string&) const override { return {}; }
    std::string GetRemoteFallbackURL(const std::string&) const override { return {}; }
};

class AssetResMgrTest : public testing::Test {
protected:
    // Besides one good template there is one whose name is a number, a text that is no template,
    // and tags.json, which gives each tag its file patterns. The manager is added last, when all
    // three packages are open.
    void SetUp() override {
        AddPackage(AssetResMgr::ASSET_PACKAGE, {{"ui/a.json", templateText},
                                                {"ui/bad.json", R"({"name": 1})"},
                                                {"note.txt", "text"},
                                                {"tags.json", R"({"ui": ["ui/*"]})"}});
        AddPackage(AssetResMgr::SCRIPTS_PACKAGE, {{"z/dll_Game.so", "code"},
                                                  {"lib.meta", "meta"},
                                                  {"t.json", "{}"},
                                                  {"tags.json", R"({"dll": ["*.so", "*.meta"]})"}});
        AddPackage(AssetResMgr::RAW_PACKAGE, {});
        manager = &engine.Add<AssetResMgr>();
    }

    // Publishing must come first, as Initialize opens what it wrote. A failed assertion here
    // leaves only this helper; SetUp carries on.
    void AddPackage(const std::string& name, const PackagePublisher::Files& files) {
        publisher.Publish(engine.appFolder / "packages", name, "1", files);
        AssetPackage& package = PackageManager::Initialize().CreatePackage(name);
        ASSERT_TRUE(engine.Await(
            package.Initialize({.mode = PlayMode::Host, .remoteServices = std::make_shared<NoServer>()})));
    }

    static std::shared_ptr<YieldArg> Arg(const std::string& name) {
        // The name goes in as a std::string, the exact type an any_cast has to ask for.
        return std::make_shared<YieldArg>(std::vector<std::any>{name});
    }

    // Overwrites the file named after the hash of templateText. Any other text makes name and
    // content disagree, which a later load reports as damage; writing templateText again repairs
    // it.
    void SetStoredTemplate(const char* text) const {
        WriteFile(engine.appFolder / "packages" / Sha256Hex(AsBytes(templateText)), text);
    }

    /// Whether the manager has a holder for the name. Stamps the release time of an unused one anew.
    bool Holds(const std::string& name) {
        engine.log.Clear();
        // Taking off 0 leaves the count alone, but a name without a holder logs an error. The log
        // is cleared first so that an older error isn't mistaken for this one; checks of the log
        // after a call to Holds therefore see only newer lines.
        manager->DecResourceRefCount(name, 0);
        return !engine.log.Contains("DecResourceRefCount name[" + name + "] count[0] error!!!");
    }

    // Must stay above engine: members are initialized in order of declaration, and the engine's
    // options need the publisher's public key.
    PackagePublisher publisher;
    TestEngine engine{
        [this](EngineOptions& options) { options.settings.packageKey = publisher.PublicPem(); }};
    Handle<AssetResMgr> manager;
};

TEST_F(AssetResMgrTest, ATemplateIsKeptWhileInUseAndForTenSecondsAfter) {
    const auto first = manager->Instantiate("ui/a");
    const auto second = manager->Instantiate("ui/a", {9, 9, 9}, {});
    // The name comes from the last part of "ui/a", not from "Stored", and the template's own
    // position wins over the {9, 9, 9} passed in.
    EXPECT_EQ(second->name, "a");
    EXPECT_EQ(second->localPosition, (Vector3{1, 2, 3}));
    first->Destroy();
    // The second instance still uses the template, so even 21 s after the first one's release
    // nothing may be dropped.
    engine.Advance(21);
    EXPECT_TRUE(Holds("ui/a"));

    // The sweep at 30 s comes too soon after this release, and the new instance calls off the later ones.
    second->Destroy();
    engine.Advance(13);
    // From here a fresh load would fail, so the third instance can only come from the template
    // kept in memory.
    SetStoredTemplate("gone from the disk");
    const auto third = manager->Instantiate("ui/a");
    ASSERT_TRUE(third);
    engine.Advance(20);
    EXPECT_TRUE(Holds("ui/a"));

    third->Destroy();
    // The clock stood at 21 + 13 + 20 = 54 s at this release and now reaches 66 s: 12 s without
    // use is enough for the holder to go.
    engine.Advance(12);
    EXPECT_FALSE(Holds("ui/a"));
}

TEST_F(AssetResMgrTest, TooManyReleasesDoNotEatLaterReferences) {
    manager->Instantiate("ui/a");
    // One reference less five must stop at 0. A count of -4 would become -3 with the next
    // instance, and the template would be dropped while in use.
    manager->DecResourceRefCount("ui/a", 5);
    manager->UnloadResource("ui/a");
    manager->Instantiate("ui/a");
    engine.Advance(20);
    EXPECT_TRUE(Holds("ui/a"));

    // An unknown name is passed over without an error, while an empty one is logged.
    manager->UnloadResource("unknown");
    manager->UnloadResource("");
    EXPECT_THAT(engine.log.Errors(), ElementsAre("you try to unload a resource no name!(name is empty!"));
}

TEST_F(AssetResMgrTest, AFailedLoadIsLoggedOnceAndKeptUntilUnusedAssetsAreReleased) {
    // "a" and "ui/a" lead to the same file but have a holder each, so the second name loads from
    // the disk again and meets the damage.
    const auto inUse = manager->Instantiate("a");
    SetStoredTemplate("damaged");
    EXPECT_FALSE(manager->Instantiate("ui/a"));
    SetStoredTemplate(templateText);
    engine.Advance(20);
    // The file is whole again and 20 s have passed, yet the failed holder still answers. It
    // doesn't retry, so the two error lines stem from the first attempt alone.
    EXPECT_FALSE(manager->Instantiate("ui/a"));
    EXPECT_THAT(engine.log.Errors(), ElementsAre("[ui/a] handle.AssetObject == null",
                                                 HasSubstr("[ui/a] error the file of ui/a.json is damaged")));

    // Drops the failed holder, so the next call loads anew, but not that of "a", which has a
    // living instance.
    manager->ReleaseUnusedAssets();
    EXPECT_TRUE(manager->Instantiate("ui/a"));
    EXPECT_TRUE(Holds("a"));

    // The manager goes before an instance it made. Destroying that instance afterwards must not
    // report a release to a manager that no longer exists.
    manager->Destroy();
    engine.Step();
    inUse->Destroy();
    engine.Step();
    EXPECT_THAT(engine.log.Errors(), IsEmpty());
}

TEST_F(AssetResMgrTest, WhatCannotBeInstantiatedGivesNothingAndALogLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Instantiate resName == nil"},
        {"missing", "[missing] error DefaultPackage has no asset"},
        {"note", "Instantiate error:note\nnote.txt is not a template"},
        {"ui/bad", "Instantiate error:ui/bad\nui/bad.json"},
    };
    for (const auto& [name, line] : cases) {
        engine.log.Clear();
        EXPECT_FALSE(manager->Instantiate(name));
        // Lines() is matched against a single element, so each failure must log one line and
        // nothing beside it.
        EXPECT_THAT(engine.log.Lines(), ElementsAre(HasSubstr(line)));
    }
}

TEST_F(AssetResMgrTest, RoutinesThatLoadTogetherShareOneHolder) {
    const std::array args{Arg("ui/a"), Arg("ui/a"), Arg("missing")};
    // All three are started before the engine steps, so the second request for "ui/a" arrives
    // while the first is still loading.
    for (const auto& arg : args) manager->StartRoutine(manager->Instantiate(arg));
    ASSERT_TRUE(engine.StepUntil([&] { return args[0]->isDone && args[1]->isDone && args[2]->isDone; }));
    // On failure the result is the invalid holder, not a scene object, so the type to ask for
    // depends on the outcome.
    EXPECT_FALSE(args[2]->resultTo<std::shared_ptr<AssetResMgr::AssetHolder>>().value()->IsValid());
    EXPECT_EQ(args[0]->normalizedProgress(), 1);

    // The shared holder counts two references. After this one it still has one and outlasts 20 s;
    // only the second release lets it go.
    args[0]->resultTo<Handle<SceneObject>>().value()->Destroy();
    engine.Advance(20);
    EXPECT_TRUE(Holds("ui/a"));
    args[1]->resultTo<Handle<SceneObject>>().value()->Destroy();
    engine.Advance(20);
    EXPECT_FALSE(Holds("ui/a"));
}

TEST_F(AssetResMgrTest, HandsOutAssembliesByTagAndLocation) {
    EXPECT_THAT(manager->GetDllInfoByTag("dll"), Optional(ElementsAre("lib.meta", "z/dll_Game.so")));
    // A tag the scripts package doesn't know gives an empty list, whereas an empty tag gives no
    // list at all.
    EXPECT_THAT(manager->GetDllInfoByTag("ui"), Optional(IsEmpty()));
    EXPECT_THAT(manager->GetAssetInfosByTag("ui"), Optional(ElementsAre("ui/a.json", "ui/bad.json")));
    EXPECT_FALSE(manager->GetDllInfoByTag(""));
    EXPECT_EQ(AsText(manager->LoadAssembly("lib.meta", true).value()), "meta");
    // Found as z/dll_Game.so, though neither folder nor extension is given.
    const auto arg = Arg("dll_Game");
    ASSERT_TRUE(engine.Await(manager->StartRoutine(manager->LoadAssembly(arg))));
    EXPECT_EQ(AsText(arg->resultTo<Bytes>().value()), "code");

    // Three ways to fail, with one error each: no location, no such asset, and t.json, which
    // exists but isn't a text asset.
    for (const char* location : {"", "missing", "t"}) EXPECT_FALSE(manager->LoadAssembly(location, false));
    EXPECT_THAT(
        engine.log.Errors(),
        ElementsAre(
            "LoadAssembly location is null",
            "LoadAssembly [missing] error[ScriptsPackage has no asset \"missing\"] op.AssetObject == null",
            "LoadAssembly [t] error op.AssetObject is Not TextAsset"));
}

TEST_F(AssetResMgrTest, ClearsTheDefaultAndScriptsCachesButNotTheRawOne) {
    const auto cached = [&](const char* package) {
        return engine.dataFolder / "packages" / package / "file";
    };
    for (const char* package : {"DefaultPackage", "ScriptsPackage", "RawPackage"})
        WriteFile(cached(package), "x");
    int calls = 0;
    manager->ClearAllCacheFilesAsync([&] { ++calls; });
    ASSERT_TRUE(engine.StepUntil([&] { return calls == 1; }));
    // Both caches must already be gone when the callback runs.
    EXPECT_FALSE(exists(cached("DefaultPackage")) || exists(cached("ScriptsPackage")));
    EXPECT_TRUE(exists(cached("RawPackage")));
}

TEST(AssetResMgrAloneTest, WithoutPackagesEverythingGivesNothing) {
    TestEngine engine;
    auto& manager = engine.Add<AssetResMgr>();
    // Each operand is false, so || goes on to the next and all four calls run; the errors below
    // count on that.
    EXPECT_FALSE(manager.Instantiate("a") || manager.GetAssetInfosByTag("a") ||
                 manager.GetDllInfoByTag("a") || manager.LoadAssembly("a", true));
    EXPECT_THAT(engine.log.Errors(),
                ElementsAre(HasSubstr("Instantiate error:a\n"), "GetDllInfoByTag _scriptsPackage == null",
                            "LoadAssembly [a] error"));
    bool cleared = false;
    manager.ClearAllCacheFilesAsync([&] { cleared = true; });
    // With nothing to clear the callback runs within the call, before any engine step.
    EXPECT_TRUE(cleared);
}

// An exception thrown in a routine surfaces at the co_await, so it is caught here and its text
// handed out. The string must outlive the routine; it stays empty if nothing is thrown.
Routine AwaitInvalidArgument(Routine routine, std::string* message) {
    try {
        co_await routine;
    } catch (const std::invalid_argument& error) {
        *message = error.what();
    }
}

TEST(AssetResMgrAloneTest, TheRoutinesRefuseAMissingYieldArg) {
    TestEngine engine;
    auto& manager = engine.Add<AssetResMgr>();
    const std::shared_ptr<YieldArg> none;
    std::string instantiate, loadAssembly;
    manager.StartRoutine(AwaitInvalidArgument(manager.Instantiate(none), &instantiate));
    manager.StartRoutine(AwaitInvalidArgument(manager.LoadAssembly(none), &loadAssembly));
    // No step is needed before this check: StartRoutine runs a routine at once up to its first
    // wait, and the refusal comes before that.
    EXPECT_EQ(instantiate, "Instantiate needs a YieldArg");
    EXPECT_EQ(loadAssembly, "LoadAssembly needs a YieldArg");
}

TEST(AssetResMgrAloneTest, GetReportsAnyAnswerOrGivesUpAfterFifteenSeconds) {
    std::atomic<bool> over = false;
    const HttpTestServer server([&](httplib::Server& routes) {
        // Holds its reply back until over is set, so only the manager's own time limit can end
        // this request.
        routes.Get("/silent",
                   [&](const auto&, auto&) { EXPECT_TRUE(Eventually([&] { return over.load(); })); });
    });
    TestEngine engine;
    auto& manager = engine.Add<AssetResMgr>();
    std::vector<std::string> events;
    for (const char* path : {"/silent", "/missing"}) {
        manager.Get(
            server.Url(path),
            [&](const WebRequest& request) { events.push_back(std::to_string(request.Reply().status)); },
            [&](const std::string& url) { events.push_back(url); });
    }
    EXPECT_TRUE(engine.StepUntil([&] { return !events.empty(); }));
    // A 404 counts as an answer and went to the first callback. At 14.75 s the silent request is
    // still open; half a second more takes it past 15 s, and its address goes to the second
    // callback.
    engine.Advance(14.75);
    EXPECT_THAT(events, ElementsAre("404"));
    engine.Advance(0.5);
    EXPECT_THAT(events, ElementsAre("404", server.Url("/silent")));
    // Lets the waiting handler return, so the server can shut down; over is declared before the
    // server and outlives it.
    over = true;
}

}  // namespace
