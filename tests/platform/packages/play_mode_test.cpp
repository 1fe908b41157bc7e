/*
 * Takes a package through its play modes and checks where its files come from, and what happens
 * when initialisation fails, is repeated or overtakes other work. A small component reads a
 * picture while its template is instantiated, which makes it visible which copy of a file was used
 * and whether its bytes were checked. Between cases the engine is restarted, since a package that
 * is initialised refuses to be initialised again.
 */
#include "package_fixture.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

using namespace Platform;
using namespace Testing;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

struct Poster : Component {
    // Reads the file anew for each instance, so a change on disk after the template was loaded
    // still shows.
    void Bind(TemplateFields& fields) override { picture = AsText(fields.ReadAsset("picture").value()); }

    std::string picture;
};
// Registers the type before any test runs, as the templates name it by text.
const bool registered = RegisterComponent<Poster>("Poster");

const PackagePublisher::Files game{
    {"UI/Wall.json", R"({"name": "Wall", "components": [{"type": "Poster", "picture": "Art/cat.png"}]})"},
    {"Art/cat.png", "a cat"},
};

using PlayModeTest = PackageFixture;

TEST_F(PlayModeTest, EveryModeGivesTemplatesAndTheirFilesButNoChangedByte) {
    const TempDir source;
    for (const auto& [path, content] : game) WriteFile(source / path, content);
    Ship("1", game);
    Serve("2", game);
    const auto shipped = builtIn / NameOf("a cat");
    // The picture is the file that each mode should really read. Host mode takes version 2 from
    // the server, yet finds the same content among the built-in files and uses that copy. Web mode
    // turns to the server only when the settings give it an address.
    const struct {
        PackageParameters parameters;
        std::string webUrl, version;
        std::filesystem::path picture;
    } cases[] = {
        {{.mode = PlayMode::EditorSimulation, .sourceFolder = source.Path()},
         "",
         "simulated",
         source / "Art/cat.png"},
        {{.mode = PlayMode::Offline}, "", "1", shipped},
        {Host(), "", "2", shipped},
        {{.mode = PlayMode::Web}, "", "1", shipped},
        {{.mode = PlayMode::Web}, server.Url() + "/main", "2", server.folder / NameOf("a cat")},
    };
    for (const auto& mode : cases) {
        SCOPED_TRACE(std::string(PlayModeName(mode.parameters.mode)) + mode.webUrl);
        // The address is a setting, so each case needs a new engine. The key is added last,
        // because assigning the parsed settings would otherwise discard it.
        engine.Restart([&](EngineOptions& options) {
            options.settings =
                Settings::Parse(R"({"version": "1.0.0", "web": {"packageUrl": ")" + mode.webUrl + "\"}}");
            withKey(options);
        });
        ASSERT_EQ(Outcome(Package().Initialize(mode.parameters)), "");
        // Updating has to work in each mode, also in those without a server, and must leave
        // nothing to download.
        EXPECT_EQ(Prepare()->TotalCount(), 0);
        EXPECT_EQ(Package().Version(), mode.version);
        const auto wall = Package().LoadAssetAsync("wall", AssetType::Template);
        ASSERT_EQ(Outcome(wall), "");
        EXPECT_EQ(wall->Instantiate().GetComponent<Poster>()->picture, "a cat");

        // As long as "a cat", so the size gives nothing away. The template is already loaded, and
        // instantiating it has to notice the change.
        WriteFile(mode.picture, "a rat");
        EXPECT_THAT([&] { wall->Instantiate(); }, ThrowsMessage<TemplateError>(HasSubstr("Art/cat.png")));
        // Three of the cases share the shipped copy, so it has to be whole again for the next one.
        WriteFile(mode.picture, "a cat");
    }
}

TEST_F(PlayModeTest, AFailedInitializationCanBeRepeatedAndASuccessfulOneCannot) {
    WriteFile(cache, "a file where the folder should be");
    EXPECT_THAT(Outcome(Package().Initialize(Host())), HasSubstr("Not a directory"));
    EXPECT_FALSE(Package().IsInitialized());
    // Later requests repeat the reason why the initialisation failed.
    EXPECT_THAT(Outcome(Package().RequestVersion(true, patience)), HasSubstr("Not a directory"));
    EXPECT_THAT(Run(Package().CreateDownloader({})), HasSubstr("not initialised"));

    std::filesystem::remove(cache);
    const auto initialization = Package().Initialize(Host());
    // While the first call is still under way, a second joins it and gets the same operation. Once
    // it has succeeded, another call is a mistake and throws.
    EXPECT_EQ(Package().Initialize(Host()), initialization);
    EXPECT_EQ(Outcome(initialization), "");
    EXPECT_TRUE(Package().IsInitialized());
    EXPECT_THROW(Package().Initialize(Host()), std::logic_error);
}

TEST_F(PlayModeTest, OnlyHostModeGetsPastABadBuiltInManifest) {
    // A publisher of its own has another key than the engine was given, so its signature does not
    // fit.
    PackagePublisher().Publish(builtIn, "Pack", "1", {{"a", "foreign"}});
    Serve("2", {{"a", "genuine"}});
    EXPECT_THAT(Outcome(Package().Initialize({.mode = PlayMode::Offline})), HasSubstr("does not fit"));
    EXPECT_EQ(Outcome(Package().Initialize(Host())), "");
    // Host mode starts without any manifest here, so loading fails until the update brings one
    // from the server.
    EXPECT_THAT(Load("a"), HasSubstr("no manifest"));
    EXPECT_EQ(Run(Prepare()), "");
    EXPECT_EQ(Load("a"), "genuine");
}

TEST_F(PlayModeTest, GoingOfflineReturnsToTheBuiltInVersionAndLeavesTheCache) {
    Ship("1", {{"a", "old"}});
    Serve("2", {{"a", "new"}});
    ASSERT_EQ(Run(Prepare()), "");
    // Started but not awaited, so that the new initialisation overtakes it and has to end it with
    // an error.
    const auto overtaken = Package().UpdateManifest("2", patience);
    EXPECT_EQ(Outcome(Package().Reinitialize({.mode = PlayMode::Offline})), "");
    EXPECT_THAT(overtaken->Error(), HasSubstr("initialised again"));
    EXPECT_EQ(Load("a"), "old");

    // Nor does host mode tidy the cache by the built-in manifest.
    NextRun();
    // A completed run is what removes unlisted files. Judged by the built-in manifest, which lists
    // only "old", the cached "new" would go.
    EXPECT_EQ(Run(Package().CreateDownloader({})), "");
    NextRun();
    EXPECT_EQ(Cached(), Names{NameOf("new")});
}

TEST_F(PlayModeTest, AHandleReleasedWhileLoadingStaysEmpty) {
    Ship("1", game);
    ASSERT_EQ(Outcome(Package().Initialize({})), "");
    const auto released = Package().LoadAssetAsync("Wall", AssetType::Template);
    released->Release();
    // Waiting for a later load steps the engine, which gives the released one the chance to fill
    // its handle wrongly.
    ASSERT_EQ(Outcome(Package().LoadAssetAsync("cat", AssetType::Text)), "");
    EXPECT_FALSE(released->IsValid() || released->HasAsset());
}

}  // namespace
