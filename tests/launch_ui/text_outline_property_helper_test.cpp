/*
 * Drives the outline helper and its label through frames, and compares the label's fields and the
 * composed text effects with what was asked for. Outline changes are held until the next frame,
 * the underlay also needs a first draw, and alignment takes effect immediately.
 */
#include "launch_ui/text_outline_property_helper.h"

#include "platform/ui/ui_frame.h"
#include "support/ui_test.h"

using namespace Patch;
using namespace Platform;

namespace {

struct TextOutlinePropertyHelperTest : Testing::UiTest {
    /// Runs a frame, and gives what the label is drawn with in it.
    TextEffects NextEffects() {
        Step();
        // Composes after the step; at(0) and std::get throw if nothing is drawn or the first item
        // is not text.
        return std::get<TextShape>(UiFrame::Compose().items.at(0).shape).effects;
    }

    SceneObject& object = Show(R"({"name": "title", "components": [
        {"type": "AdvancedLabel", "text": "Title", "fontSize": 40},
        {"type": "TextOutlinePropertyHelper", "outlineColor": "#f00", "outlineThickness": 0.5,
         "UnderlayColor": "#00f", "UnderlayOffsetX": 1}]})");
    AdvancedLabel& label = *object.GetComponent<AdvancedLabel>();
    TextOutlinePropertyHelper& helper = *object.GetComponent<TextOutlinePropertyHelper>();
};

TEST_F(TextOutlinePropertyHelperTest, TheOutlineAppliesAtCreationAndChangesWaitForTheNextFrame) {
    EXPECT_EQ(label.outlineColor, Testing::red);
    helper.SetOutline({0, 1, 0, 1}, 0.1F);
    // Replaces the request before it, so only this one reaches the label. Channels are clamped and
    // rounded: 1.2 gives 255, -0.3 gives 0, and 0.5 * 255 = 127.5 gives 128.
    helper.SetOutline({1.2F, -0.3F, 0.5F, 0.502F}, 0.2F);
    EXPECT_EQ(label.outlineWidth, 0.5F);
    Step();
    EXPECT_EQ(label.outlineColor, (Color32{255, 0, 128, 128}));
    EXPECT_EQ(label.outlineWidth, 0.2F);

    label.outlineWidth = 0.9F;
    Step();
    // With no request pending, the helper leaves a width set directly on the label alone.
    EXPECT_EQ(label.outlineWidth, 0.9F);
}

TEST_F(TextOutlinePropertyHelperTest, TheUnderlayWaitsForAMaterial) {
    // Time alone does not bring the underlay: after a second of frames the first composed one
    // still lacks it.
    Advance(1);
    EXPECT_EQ(NextEffects().underlayColor.a, 0);
    EXPECT_EQ(NextEffects().underlayColor, (Color{0, 0, 1, 1}));
    helper.SetUnderlay({0, 0, 0, 1}, 2, -1);
    EXPECT_EQ(NextEffects().underlayOffset, (Vector2{-4, 8}));
}

TEST_F(TextOutlinePropertyHelperTest, AlignmentAppliesAtOnce) {
    helper.SetAlignment(static_cast<int>(TextAlignment::BottomRight));
    EXPECT_NEAR(label.Layout().Bounds().Right(), 400, 0.1);
    EXPECT_NEAR(label.Layout().Bounds().Bottom(), 200, 0.1);
    EXPECT_THROW(helper.SetAlignment(9), std::out_of_range);
}

}  // namespace
