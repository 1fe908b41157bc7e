/*
 * Checks what subscribers of the launch's data object hear and in which order, and how its update
 * steps advance. The fixture records property names in heard only once Listen is called, so a test
 * chooses where its subscriber stands among others.
 */
#include "launch/update/patch_data_obj.h"

#include <limits>

#include "support/test_engine.h"

using namespace Patch;
using testing::ElementsAre;

namespace {

struct PatchDataObjTest : testing::Test, Testing::TestEngine {
    void Listen() {
        data.NotGCPropertyChanged.Add([this](DataObj&, std::string_view name) { heard.emplace_back(name); });
    }

    PatchDataObj data;
    std::vector<std::string> heard;
};

TEST_F(PatchDataObjTest, OnlyChangesAreHeardTheErrorTypeBeforeTheState) {
    Listen();
    data.DownloadNotice();
    data.DownloadNotice();
    data.RestartDownload();
    data.ClickConfirmBtn();
    data.ClickConfirmBtn();
    // NaN never equals itself, so a plain comparison would report the second call too; one
    // progress entry is expected. The two confirm clicks are both heard.
    data.setProgress(std::numeric_limits<float>::quiet_NaN());
    data.setProgress(std::numeric_limits<float>::quiet_NaN());
    data.ClearAllEvent();
    data.PatchDone();
    EXPECT_THAT(heard, ElementsAre("patchState", "patchErrorType", "patchState", "confirmAction",
                                   "confirmAction", "progress"));
    EXPECT_TRUE(data.IsOver());
}

TEST_F(PatchDataObjTest, ALaterSubscriberHearsANestedChangeBeforeItsCause) {
    // PatchError inside the callback announces patchState to both subscribers before the outer
    // call gets to the second. The recursion ends because an unchanged state is not announced
    // again.
    data.NotGCPropertyChanged.Add([this](DataObj&, std::string_view) { data.PatchError(); });
    Listen();
    data.setPatchErrorType(ErrorType::BigVersion);
    EXPECT_THAT(heard, ElementsAre("patchState", "patchErrorType"));
}

TEST_F(PatchDataObjTest, TheNextUpdateStepMovesTheProgressStepAndMayPassTheLastOne) {
    data.setCurrentStep(UpdateSteps::FetchOnlineVersion);
    data.EnterUpdateStep(UpdateSteps::CheckNeedUpdate);
    data.GoNextUpdateStep();
    EXPECT_TRUE(data.CanDoUpdateStep(UpdateSteps::CheckNeedUpdate));

    data.setCurrentStep(UpdateSteps::UpdateStepsMax);
    // Going on from the last value gives 6, which has no name and prints as a number, while
    // entering UpdateStepsMax directly throws.
    data.GoNextUpdateStep();
    EXPECT_EQ(ToString(data.currentStep()), "6");
    EXPECT_THAT(log.Lines(), ElementsAre("UpdateStep step[CheckUpdate]", "UpdateStep step[UpdateStepsMax1]"));
    EXPECT_THROW(data.EnterUpdateStep(UpdateSteps::UpdateStepsMax), std::out_of_range);
}

}  // namespace
