// The launcher's own window templates, as the UI manager places them.

#include <functional>

#include "launch/update/patch_data_obj.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/core/file.h"
#include "platform/engine/preferences.h"
#include "platform/ui/placement.h"
#include "platform/ui/screen_reader.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

/// Does its work in the update phase, where the launch's steps run: after the frame's first starts.
struct MidFrame : Component {
    void Update() override {
        if (const auto now = std::exchange(work, nullptr)) now();
    }
    std::function<void()> work;
};

struct LaunchWindowsTest : testing::Test, Testing::TestEngine {
    LaunchWindowsTest() {
        for (const char* window : {"LaunchWnd_LS", "UpdateWnd_LS", "NoticeWnd"}) {
            const std::string name = std::string("SceneWnd/") + window;
            WriteResource(name, ReadFileText(ORVI_SOURCE_DIR "/assets/" + name + ".json"));
        }
        GetPreferences().SetString("LANGUAGE_TYPE", "EN");
        manager.Init();
        manager.SetPatchDataObj(data);
    }

    /// Of a part of the notice window.
    static Rect NoticeRect(std::string_view path) {
        const auto notice = GetScene().Find("NoticeWnd");
        return Placement::Of(*(path.empty() ? notice : notice->Find(path))).ScreenRect();
    }

    PatchUIManager& manager = Add<PatchUIManager>();
    MidFrame& midFrame = Add<MidFrame>();
    std::shared_ptr<PatchDataObj> data = std::make_shared<PatchDataObj>();
};

TEST_F(LaunchWindowsTest, NoFrameShowsTheUpdateWindowWithoutTheErrorPanelThatItOpensWith) {
    manager.AddLaunchWnd(data);
    Step();
    ASSERT_THAT(DescribeScreen(), HasSubstr("Loading, please wait"));
    // As the launch controller does when a step fails.
    midFrame.work = [this] {
        data->setPatchErrorType(ErrorType::FetchOnlineVersion);
        manager.AddUpdateWnd(data);
    };
    // Each frame shows one of the two windows, and the update window never without its panel.
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        const std::string screen = DescribeScreen();
        const bool launchWnd = screen.find("Loading, please wait") != std::string::npos;
        EXPECT_NE(launchWnd, screen.find("[RETRY]") != std::string::npos)
            << "frame " << frame << ": " << screen;
    }
    EXPECT_THAT(DescribeScreen(), HasSubstr("[RETRY]"));
}

TEST_F(LaunchWindowsTest, ALoneUpdateButtonStandsInTheMiddleOfTheNotice) {
    const auto notice = [this](bool force) {
        ASSERT_TRUE(manager.AddNoticeWnd("", "A new version is available", force, {}, {}));
        Step();
    };
    notice(false);
    const Rect later = NoticeRect("panel/startBtn"), update = NoticeRect("panel/updateBtn");
    const float middle = NoticeRect("panel").Center().x;
    EXPECT_GT(update.x, later.Right());

    notice(true);
    EXPECT_THAT(VisibleTexts(), Not(Contains("LATER")));
    const Rect alone = NoticeRect("panel/updateBtn");
    EXPECT_NEAR(alone.Center().x, middle, 0.5);
    EXPECT_EQ(alone.width, update.width);
    EXPECT_EQ(alone.y, update.y);

    notice(false);
    EXPECT_EQ(NoticeRect("panel/updateBtn"), update);
    EXPECT_THAT(VisibleTexts(), Contains("LATER"));
}

}  // namespace
