/*
 * Takes a panel through loading, showing, hiding and disposal, and checks the order of its
 * callbacks along with its place under the UI root. The template comes from a package published
 * into the app folder, and a panel loads only after the resource manager has been added. A
 * recording subclass writes down the callbacks it hears. The remaining tests cover hiding by
 * scale, the search for objects by name and the parsing of numbers.
 */
#include "launch_ui/ui_base.h"

#include "extend/app_utils.h"
#include "extend/asset_res_mgr.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/packages/package_manager.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/screen_reader.h"
#include "support/package_publisher.h"
#include "support/ui_test.h"

using namespace Patch;
using namespace Platform;
using AssetRes::AssetResMgr;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The odd name, position, scale and size are there to be overridden: once placed under the UI
// root, the panel must carry the requested name and fill the screen.
constexpr const char* shopTemplate = R"({"name": "stored", "position": [5, 5, 0], "scale": [2, 2, 2],
    "components": [{"type": "RectTransform", "size": [10, 10]}],
    "children": [{"name": "Title", "components": [{"type": "BasicLabel", "text": "Shop"}]}]})";

// Appends a word for each callback, so that a single string comparison checks both which ones ran
// and in what order.
struct Shop : UIBase {
    void Init() override { calls += "Init "; }
    void GUIEvent(ObjectHandle /*obj*/, std::int32_t /*index*/) override {}
    void OnShow(const std::any& param) override {
        // The cast throws for a parameter that is not an int, so these tests pass ints to PushUI.
        calls += fmt::format("OnShow({}) ", std::any_cast<int>(param));
    }
    void Register() override { calls += "Register "; }
    void UnRegister() override { calls += "UnRegister "; }
    void OnClose() override { calls += "OnClose "; }
    void OnDispose() override { calls += "OnDispose "; }

    // Empties the record as it reads it, so the next expectation covers only what happened since.
    std::string TakeCalls() { return std::exchange(calls, {}); }

    std::string calls;
};

// The publisher has to come before the engine among the bases: the engine's constructor argument
// already asks it for the public key.
struct UIBaseTest : testing::Test, Testing::PackagePublisher, Testing::TestEngine {
    UIBaseTest()
        : TestEngine([pem = PublicPem()](EngineOptions& options) { options.settings.packageKey = pem; }) {
        Publish(appFolder / "packages", AssetResMgr::ASSET_PACKAGE, "1",
                {{"ui/layout_shop.json", shopTemplate}});
        AssetPackage& package = PackageManager::Initialize().CreatePackage(AssetResMgr::ASSET_PACKAGE);
        EXPECT_TRUE(Await(package.Initialize({.mode = PlayMode::Offline})));
        manager.Init();
    }

    // Left out of the constructor because one test needs to see a load fail while the manager is
    // absent.
    static void AddResourceManager() { AppUtils::GetGlobalHost().Owner().AddComponent<AssetResMgr>(); }

    PatchUIManager& manager = Add<PatchUIManager>();
    Shop shop;
};

TEST_F(UIBaseTest, AFullCycle) {
    AddResourceManager();
    // The folder and extension are dropped and case is ignored, so this name finds
    // ui/layout_shop.json.
    const auto panel = shop.InitInstance("Any/Layout_Shop.prefab", 0);
    ASSERT_TRUE(panel);
    // Once a panel is loaded, the name and layer of a further call are ignored: the same panel
    // comes back and Init is not heard again.
    EXPECT_EQ(shop.InitInstance("other", 3), panel);
    EXPECT_EQ(shop.TakeCalls(), "Init ");
    EXPECT_EQ(panel->Owner().name, "Any/Layout_Shop.prefab");
    EXPECT_EQ(panel->Owner().Parent(), manager.GetUIRoot());
    EXPECT_EQ(Placement::Of(panel->Owner()).ScreenRect(), ScreenBounds());
    EXPECT_EQ(shop.GetComponentByName<BasicLabel>("Title")->Text(), "Shop");

    shop.PopUI();
    EXPECT_THAT(VisibleTexts(), IsEmpty());
    shop.PushUI(0, 7);
    EXPECT_THAT(VisibleTexts(), ElementsAre("Shop"));
    shop.HideUI();
    EXPECT_FALSE(shop.ActiveSelf());
    shop.Dispose();
    shop.Dispose();
    // The handle is checked only after a frame has run, by which time the disposed object is gone.
    Step();
    EXPECT_FALSE(panel);
    // PopUI adds nothing to the record. HideUI gives UnRegister and OnClose, the first Dispose
    // gives OnDispose and UnRegister, and the second Dispose gives nothing.
    EXPECT_EQ(shop.TakeCalls(), "OnShow(7) Register UnRegister OnClose OnDispose UnRegister ");
    EXPECT_TRUE(shop.InitInstance("Layout_Shop", 0));
}

TEST_F(UIBaseTest, APanelThatCannotBeLoadedOnlyHearsThatItIsHidden) {
    EXPECT_FALSE(shop.InitInstance("Layout_Shop", 0));
    AddResourceManager();
    EXPECT_FALSE(shop.InitInstance("Layout_Absent", 0));
    EXPECT_TRUE(log.Contains("Layout_Shop <UIBase> can not find !!!!"));
    EXPECT_TRUE(log.Contains("Layout_Absent <UIBase> can not find !!!!"));

    shop.PushUI(0, 1);
    shop.Dispose();
    shop.HideUI();
    // Without a panel, PushUI and Dispose stay silent, while HideUI still reports both of its
    // callbacks.
    EXPECT_EQ(shop.TakeCalls(), "UnRegister OnClose ");
    EXPECT_FALSE(shop.GetComponentByName<BasicLabel>("Title"));
}

TEST_F(UIBaseTest, OnlyAChangeOfLayerMovesThePanel) {
    AddResourceManager();
    SceneObject& object = shop.InitInstance("Layout_Shop", -1)->Owner();
    EXPECT_FALSE(object.Parent());
    EXPECT_EQ(object.localPosition.x, 5);

    shop.PushUI(1, 0);
    manager.Owner().Destroy();
    Step();
    // The layer is 1 already, so the parent is left as it is even though the manager is gone. The
    // change to 2 further down does look for a new parent, finds none and leaves the panel without
    // one.
    shop.PushUI(1, 0);
    EXPECT_EQ(object.Parent()->name, "CanvasRoot");
    shop.PushUI(2, 0);
    EXPECT_FALSE(object.Parent());
}

TEST_F(UIBaseTest, HidingByScaleLeavesTheObjectActive) {
    auto& panel = Add<UIPanel>();
    panel.setHide(false);
    panel.HideUI();
    // Both flags read false after HideUI, so hide() being false does not mean that the panel is
    // shown.
    EXPECT_FALSE(panel.visible() || panel.hide());
    EXPECT_TRUE(panel.Owner().IsActive());
    panel.ShowUI();
    EXPECT_EQ(panel.Owner().localScale, (Vector3{1, 1, 1}));

    panel.Owner().localScale = {2, 2, 2};
    panel.setVisible(false);
    // Despite its name, this call with true ends with the panel visible, at its own scale of 2 and
    // not reset to 1.
    panel.setHide(true);
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(panel.Owner().localScale.x, 2);
}

TEST_F(UIBaseTest, NamesAreTriedAsPathsThenAsChildrenThenFurtherDown) {
    SceneObject& root = Instantiate(R"({"name": "root", "children": [
        {"name": "A", "children": [{"name": "B"}, {"name": "deep", "children": [{"name": "D"}]}]},
        {"name": "B", "children": [{"name": "D"}]}]})");
    // X/B fails as a path, so its last part is looked up and the direct child B wins over A/B. D
    // is no direct child, so the depth-first search reaches A/deep/D before B/D. Case matters: b
    // finds nothing, just as the path absent does.
    const std::pair<const char*, const char*> cases[] = {
        {"A/B", "A/B"}, {"B", "B"}, {"X/B", "B"}, {"D", "A/deep/D"}, {"A/D", "A/deep/D"}, {"b", "absent"}};
    for (const auto& [name, path] : cases)
        EXPECT_EQ(UIBase::GetSceneObjectByName(name, &root), root.Find(path)) << name;
}

TEST(UIBaseNumbersTest, WhatDoesNotParseIsZero) {
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UIBase::GetInt("12x"), 0);
    // Three billion exceeds the 32-bit maximum of 2147483647, and the result is 0, not a wrapped
    // or clamped number.
    EXPECT_EQ(UIBase::GetInt("3000000000"), 0);
    EXPECT_EQ(UIBase::GetLong(" -3000000000 "), -3'000'000'000);
    // Commas may group digits before the point but not after it, outer spaces are ignored, and
    // 1e99 is too large for a float.
    const std::pair<const char*, float> cases[] = {{" +1,234.5 ", 1234.5F},
                                                   {"-2.5e2", -250},
                                                   {".5", 0.5F},
                                                   {"1.5x", 0},
                                                   {"1.2,5", 0},
                                                   {"1e99", 0},
                                                   {"", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(UIBase::GetFloat(text), value) << text;
}

}  // namespace
