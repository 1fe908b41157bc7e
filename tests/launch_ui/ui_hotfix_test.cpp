/*
 * Plays the hotfix panel from the sample game's templates on a simulated clock and reads the
 * screen back as text and opacities. Open restarts the engine, mounts the package, adds the
 * managers and loads the panel, which also starts the intro; PushUI then ties the panel to the
 * patch data. Clicks on the panel's buttons come back as counters in that data, which outlives the
 * restarts.
 */
#include "launch_ui/ui_hotfix.h"

#include "extend/app_utils.h"
#include "extend/asset_res_mgr.h"
#include "launch/base/language.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/core/text.h"
#include "platform/packages/package_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_reader.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

/// A panel as the game code would extend it.
struct GamePanel : UIHotfix {
    using UIHotfix::ConfirmDownload, UIHotfix::HideProgress, UIHotfix::ShowErrorTips, UIHotfix::ShowMainZone,
        UIHotfix::ShowProgress, UIHotfix::ShowTips;

    void OnEntityObjChangeHandler(DataObj& /*sender*/, std::string_view /*name*/) override { ++changesHeard; }

    // Goes up on each notification, so a double subscription would show as 2 for a single change.
    int changesHeard = 0;
};

struct UIHotfixTest : testing::Test, Testing::TestEngine {
    /// Loads the panel from a package of the sample game's templates.
    void Open(NetworkReachability network = NetworkReachability::ViaLocalAreaNetwork) {
        // The network kind is an engine option, so choosing one means a restart, and whatever the
        // earlier engine held has to be set up again below.
        Restart([&](EngineOptions& options) { options.device.reachability = network; });
        auto& package = PackageManager::Initialize().CreatePackage("DefaultPackage");
        ASSERT_TRUE(Await(package.Initialize({.mode = PlayMode::EditorSimulation, .sourceFolder = source})));
        AppUtils::GetGlobalHost().Owner().AddComponent<AssetRes::AssetResMgr>();
        Add<PatchUIManager>().Init();
        ASSERT_TRUE(panel->InitInstance(panel->GetResPath(), 0));
    }

    bool IsActive(const char* widget) const { return panel->GetSceneObjectByName(widget)->IsActive(); }

    /// The opacity of the logo, the advice and the main image; 0 for one that is switched off.
    std::vector<float> Opacities() const {
        std::vector<float> opacities;
        for (const char* name : {"Image_Company", "Image_Health", "Image_Main"}) {
            const auto image = panel->GetComponentByName<Image>(name);
            opacities.push_back(image->IsActiveAndEnabled() ? image->color.a : 0);
        }
        return opacities;
    }

    // A member, so that a test can point it at an altered copy before calling Open.
    fs::path source = ORVI_SOURCE_DIR "/sample/content/DefaultPackage";
    std::shared_ptr<PatchDataObj> data = std::make_shared<PatchDataObj>();
    // Held by pointer so that a test can destroy the panel in the middle of the intro and go on
    // with a new one.
    std::unique_ptr<GamePanel> panel = std::make_unique<GamePanel>();
};

TEST_F(UIHotfixTest, TheIntroGoesFromLogoToAdviceToTheStepTextAsItWasWhenShown) {
    Open();
    data->setProgressDoingText("Checking");
    panel->PushUI(0, data);
    // Comes after PushUI and must not show: the intro ends with the text as it stood when the
    // panel was shown.
    data->setProgressDoingText("Downloading");

    Advance(0.5);
    // The times below count from Open: at 0.5 s the logo is half faded in, and at 1.5 s it is at
    // half again with the advice already full.
    EXPECT_THAT(Opacities(), ElementsAre(0.5F, 0, 0));
    EXPECT_FALSE(IsActive("Zone_Health"));
    Advance(1);
    EXPECT_THAT(Opacities(), ElementsAre(0.5F, 1, 0));
    // Stops one frame short of 4 s, where the advice still stands alone; the single step after it
    // brings the text, which pins the change to that frame.
    Advance(2.5 - frameSeconds);
    EXPECT_THAT(Opacities(), ElementsAre(0, 1, 0));
    EXPECT_THAT(VisibleTexts(), IsEmpty());
    Step();
    EXPECT_EQ(DescribeScreen(), "Checking");
    Advance(0.5);
    EXPECT_THAT(Opacities(), ElementsAre(0, 0, 1));
    EXPECT_FALSE(IsActive("Text_Percentage"));
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(UIHotfixTest, TheIntroEndsQuietlyWhenThePanelIsDisposed) {
    // 0.5 s falls within the logo and 2 s within the advice, so disposal interrupts both stages.
    for (const double seconds : {0.5, 2.0}) {
        Open();
        Advance(seconds);
        panel->Dispose();
        panel = std::make_unique<GamePanel>();
        // Runs beyond the intro's full length, so that anything still scheduled for the destroyed
        // panel would come due and log an error.
        Advance(5);
    }
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(UIHotfixTest, ListensOnceWhileShownAndNotAfterHidingOrDisposing) {
    const auto heardOfOneChange = [&] {
        // Any change to the data would do; the click is simply one that notifies listeners once.
        data->ClickCancelBtn();
        return std::exchange(panel->changesHeard, 0);
    };
    Open();
    panel->PushUI(0, data);
    panel->PushUI(0, data);
    EXPECT_EQ(heardOfOneChange(), 1);
    panel->HideUI();
    EXPECT_EQ(heardOfOneChange(), 0);
    EXPECT_FALSE(panel->ActiveSelf());

    // An empty parameter is accepted, whereas one of another type throws. Neither stops the panel
    // from being shown with real data afterwards.
    EXPECT_NO_THROW(panel->PushUI(0, {}));
    EXPECT_THROW(panel->PushUI(0, 7), std::bad_any_cast);
    panel->PushUI(0, data);
    panel->Dispose();
    EXPECT_EQ(heardOfOneChange(), 0);
}

TEST_F(UIHotfixTest, ATemplateWithoutAWidgetIsAnErrorThatNamesIt) {
    const Testing::TempDir copy;
    fs::copy(source, copy.Path(), fs::copy_options::recursive);
    source = copy.Path();
    const fs::path layout = source / "Assets/ResourcesRoot/UI/Layout_Hotfix.json";
    // Renames the widget in the copy only, so the sample's own template stays as it is for the
    // other tests.
    Testing::WriteFile(layout, ReplaceAll(ReadFileText(layout), "Button_Cancel", "Button_No"));
    EXPECT_THAT([&] { Open(); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr("Button_Cancel")));
}

TEST_F(UIHotfixTest, ADownloadIsConfirmedAtOnceExceptOnMobileData) {
    for (const auto network : {NetworkReachability::ViaLocalAreaNetwork, NetworkReachability::NotReachable}) {
        Open(network);
        panel->PushUI(0, data);
        panel->ConfirmDownload();
        EXPECT_FALSE(IsActive("Zone_Tip"));
    }
    // One confirmation from each pass of the loop, added up in the same data object across two
    // engines.
    EXPECT_EQ(data->confirmAction(), 2);

    WriteResource("language_cn", R"({"hotupdate_load_tips12": "Fetch {0} bytes?"})");
    Open(NetworkReachability::ViaCarrierDataNetwork);
    Language::InitLanguage();
    panel->PushUI(0, data);
    panel->ConfirmDownload();
    // No download size was set in the data, so the placeholder is filled with 0. The count stays
    // at 2 until OK is clicked.
    EXPECT_EQ(DescribeScreen(), "Fetch 0 bytes? | [OK] | [QUIT]");
    EXPECT_EQ(data->confirmAction(), 2);
    EXPECT_TRUE(ClickButton("OK"));
    EXPECT_EQ(data->confirmAction(), 3);

    // Clicking OK does not close the tip, which is why QUIT can still be clicked here; QUIT closes
    // it and ends the application with status 0.
    EXPECT_TRUE(ClickButton("QUIT"));
    EXPECT_FALSE(IsActive("Zone_Tip"));
    EXPECT_EQ(GetApplication().ExitStatus(), 0);
}

TEST_F(UIHotfixTest, ANewTipReplacesTheOldOnesCallbackAndNoErrorHasATip) {
    Open();
    panel->PushUI(0, data);
    data->setPatchErrorType(ErrorType::DownloadFileError);
    panel->ShowErrorTips();
    EXPECT_FALSE(IsActive("Zone_Tip"));

    panel->ShowTips("first", &PatchDataObj::ClickConfirmBtn);
    // The false leaves out the QUIT button, and OK now runs only this callback: cancel counts 1
    // and confirm stays at 0.
    panel->ShowTips("second", &PatchDataObj::ClickCancelBtn, false);
    EXPECT_TRUE(ClickButton("OK"));
    EXPECT_EQ(DescribeScreen(), "second | [OK]");
    EXPECT_EQ(data->confirmAction(), 0);
    EXPECT_EQ(data->cancelAction(), 1);
}

TEST_F(UIHotfixTest, ProgressIsClampedAndCutToAWholePercentage) {
    Open();
    panel->ShowMainZone();
    // Values are clamped to 0..1, with NaN taken as 0, and the percentage is cut, not rounded:
    // 0.999 gives 99. The slider check after the loop relies on 0.999 being last.
    const std::pair<float, const char*> cases[] = {{-1, "0%"}, {NAN, "0%"}, {7, "100%"}, {0.999F, "99%"}};
    for (const auto& [value, text] : cases) {
        panel->HideProgress();
        EXPECT_FALSE(IsActive("Slider_Progress") || IsActive("Text_Percentage"));
        panel->ShowProgress(value);
        EXPECT_EQ(DescribeScreen(), text);
    }
    EXPECT_TRUE(IsActive("Slider_Progress"));
    EXPECT_EQ(panel->GetComponentByName<Slider>("Slider_Progress")->Value(), 0.999F);
}

}  // namespace
