/*
 * Runs the UI manager's Init against scenes with and without a canvas and camera of their own,
 * then reads the outcome from the scene, the canvas scaler and the cameras handed to the launch
 * host. Objects that a test wants adopted have to be in the scene before Init, and a new screen or
 * stored direction has to be set before the call that applies it. The stored direction is static,
 * so it is shared by tests in one process.
 */
#include "launch_ui/patch_ui_manager.h"

#include "launch/base/launch_host.h"
#include "platform/engine/template.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_reader.h"
#include "support/ui_test.h"

using namespace Patch;
using namespace Platform;
using testing::ElementsAre;

namespace {

// Stands in for the launch host and only notes the cameras it is given, so an empty list shows
// that Init used one from the scene.
struct CameraRecorder : LaunchHost {
    void PushCameraStack(Camera& camera) override { pushed.emplace_back(&camera); }
    std::vector<Handle<Camera>> pushed;
};

struct PatchUIManagerTest : testing::Test, Testing::TestEngine {
    PatchUIManagerTest() { GetServices().Provide<LaunchHost>(host); }

    // Looked up anew on each call, because without a canvas in the scene there is none until Init
    // has run.
    static CanvasScaler& Scaler() { return *GetScene().Find("UICanvas")->GetComponent<CanvasScaler>(); }

    std::shared_ptr<CameraRecorder> host = std::make_shared<CameraRecorder>();
    PatchUIManager& manager = Add<PatchUIManager>();
};

TEST_F(PatchUIManagerTest, InitBuildsOneRootThatOutlivesTheManagerAndTheScene) {
    manager.SetScreenDesignDirection(SCREENDIR::LANDSCAPE);
    manager.SetCanvasRootPadding(0.1F);
    EXPECT_FALSE(manager.GetUIRoot());
    manager.Init();
    // The second Init must change nothing: another canvas would push another camera, and the list
    // below has to hold exactly one.
    manager.Init();

    const auto root = manager.GetUIRoot();
    EXPECT_EQ(manager.GetUIRoot(), root);
    ASSERT_THAT(host->pushed, ElementsAre(root->Parent()->GetComponent<Canvas>()->WorldCamera()));
    const Camera& camera = *host->pushed[0];
    EXPECT_EQ(camera.renderType, Camera::RenderType::Overlay);
    // 32 is 1 << 5, so the camera draws layer 5 alone, the layer that an adopted canvas's active
    // child is given in the next test.
    EXPECT_EQ(camera.cullingMask, 32U);
    EXPECT_FALSE(camera.renderPostProcessing);

    root->GetComponent<RectTransform>()->offsetMin = {50, 50};
    // Passing the same 0.1 again still rewrites the offsets: the 50 set by hand is gone and the
    // root covers the screen.
    manager.SetCanvasRootPadding(0.1F);
    EXPECT_EQ(Placement::Of(*root).ScreenRect(), ScreenBounds());

    root->AddComponent<BasicLabel>().SetText("still here");
    GetScene().Load(Template("next.json", R"({"objects": []})"));
    Step();
    PatchUIManager::Instance()->Owner().Destroy();
    Step();
    EXPECT_THAT(VisibleTexts(), ElementsAre("still here"));
}

TEST_F(PatchUIManagerTest, TheScenesOwnCanvasAndCameraAreAdopted) {
    SceneObject& own = Instantiate(R"({"name": "UICanvas", "components": [{"type": "Canvas"}],
                                       "children": [{"name": "on"}, {"name": "off", "active": false}]})");
    // A canvas of its own without a UICamera is refused, but the failure leaves nothing behind
    // that stops the second Init from succeeding.
    EXPECT_THROW(manager.Init(), std::runtime_error);
    const auto& camera = Add<Camera>("UICamera");
    manager.Init();
    EXPECT_EQ(manager.GetUIRoot()->Parent(), &own);
    EXPECT_EQ(own.Find("on")->layer, 5);
    EXPECT_EQ(own.Find("off")->layer, 0);
    EXPECT_FALSE(camera.renderPostProcessing);
    EXPECT_TRUE(host->pushed.empty());
}

TEST_F(PatchUIManagerTest, ACameraThatIsFoundKeepsItsSettings) {
    auto& camera = Add<Camera>("UICamera");
    manager.Init();
    EXPECT_EQ(Canvas::RootOf(*manager.GetUIRoot())->WorldCamera(), &camera);
    EXPECT_EQ(camera.depth, 0);
    EXPECT_TRUE(host->pushed.empty());
}

TEST_F(PatchUIManagerTest, TheScalingRuleFitsPhonesAndTablets) {
    struct Case {
        Screen screen;
        float match, canvasHeight, fill;
    };
    // At 1920x1080 the match of 0 scales by width: 1920 / 2400 = 0.8, so the canvas is 1080 / 0.8
    // = 1350 high and the fill is 1350 / 1080 + 0.01 = 1.26. The ratio counts as at least 1, hence
    // 1.01 for 2520x1080. A negative match lays out like 0: 1280 / 2400 gives 800 / 0.5333 = 1500.
    // The two 2224x1668 rows differ only in density, and that alone changes the match.
    const Case cases[] = {
        {{2400, 1080, 400}, 0, 1080, 1.01F},  {{2520, 1080, 400}, 0, 1028.6F, 1.01F},
        {{1920, 1080, 400}, 0, 1350, 1.26F},  {{2224, 1668, 264}, 0.297F, 1546.6F, 1.442F},
        {{2224, 1668, 400}, 0, 1800, 1.677F}, {{1280, 800, 160}, -0.35F, 1500, 1.399F},
        {{320, 240, 0}, -3.5F, 1800, 1.677F}, {{1610, 1000, 0}, -0.08F, 1490.7F, 1.390F},
    };
    manager.Init();
    SceneObject& background = GetScene().Create("background");
    for (const Case& each : cases) {
        SCOPED_TRACE(&each - cases);
        GetScreen() = each.screen;
        manager.SetScreenDesignDirection(SCREENDIR::LANDSCAPE);
        manager.AutoFillScreenHeight(&background);
        EXPECT_NEAR(Scaler().matchWidthOrHeight, each.match, 1e-4);
        EXPECT_NEAR(Placement::Of(*manager.GetUIRoot()).size.y, each.canvasHeight, 0.5);
        EXPECT_NEAR(background.localScale.y, each.fill, 1e-3);
    }
}

TEST_F(PatchUIManagerTest, OnlyTheStoredDirectionTurnsTheDesign) {
    manager.Init();
    SceneObject& widget = GetScene().Create("widget");
    // The argument has no effect: the reference stays 2400x1080 here, and turns below although
    // LANDSCAPE is passed, because nowScreenDir decides.
    manager.SetScreenDesignDirection(SCREENDIR::PORTRAIT);
    PatchUIManager::AutoFillScreenWidth(&Scaler(), &widget);
    EXPECT_EQ(Scaler().referenceResolution, (Vector2{2400, 1080}));
    EXPECT_EQ(widget.localScale.x, 1);

    PatchUIManager::nowScreenDir = SCREENDIR::PORTRAIT;
    manager.SetScreenDesignDirection(SCREENDIR::LANDSCAPE);
    // Put back at once, since the static would carry over into other tests; the scaler keeps the
    // portrait reference until it is set again.
    PatchUIManager::nowScreenDir = SCREENDIR::LANDSCAPE;
    PatchUIManager::AutoFillScreenWidth(&Scaler(), &widget);
    EXPECT_EQ(Scaler().referenceResolution, (Vector2{1080, 2400}));
    EXPECT_NEAR(widget.localScale.x, 4.948, 1e-3);
}

TEST_F(PatchUIManagerTest, LookUps) {
    SceneObject& root = Instantiate(R"({"name": "x", "children": [{"name": "a", "children": [{"name": "x"}]},
                                                                  {"name": "x"}]})");
    // The root's own name does not count, and the search goes depth first, so a/x is found before
    // the direct child x.
    EXPECT_EQ(PatchUIManager::FindInChild(&root, "x"), root.Find("a/x"));
    EXPECT_FALSE(PatchUIManager::FindInChild(&root, "A") || PatchUIManager::FindInChild(nullptr, "x"));

    const auto added = PatchUIManager::GetOrAddComponent(root, FindComponentType("Camera"));
    EXPECT_EQ(PatchUIManager::GetOrAddComponent(root, FindComponentType("Camera")), added);
    EXPECT_EQ(PatchUIManager::GetOrAddComponent<Camera>(root).Get(), added.Get());
    EXPECT_FALSE(PatchUIManager::GetOrAddComponent(root, nullptr));
    EXPECT_EQ(root.Components().size(), 1U);
}

}  // namespace
