/*
 * Checks what the interface paints by reading pixels back. A test builds objects from JSON text,
 * renders the screen of 400 by 200 pixels and compares single pixels, or the rectangle that one
 * colour covers, with values worked out by hand. Objects stay on the canvas until they are hidden
 * or destroyed, so later steps of a test build on earlier ones. The last two tests keep a Renderer
 * of their own, since they are about what it carries over from one frame to the next.
 */
#include "pixels.h"
#include "platform/engine/resources.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/slider.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

namespace {

using DrawingTest = UiTest;

// Renders the whole screen anew and gives its centre, so the colour tells which of several
// overlapping objects lies on top.
Color32 Middle() {
    return RenderScreen().Pixel(200, 100);
}

TEST_F(DrawingTest, AnchorsOffsetsAndScalePlaceTheRectangle) {
    // Margins are left, top, right and bottom: 400 - 10 - 30 = 360 wide and 200 - 20 - 40 = 140
    // high. A size alone is centred: (400 - 100) / 2 = 150. Anchored at [1, 1] with offset -10,
    // the left edge is 400 - 100 - 10 = 290. Four anchor numbers span a part of the parent: 0.25
    // to 0.5 of 400 is 100 to 200.
    const std::pair<const char*, Rect> cases[] = {
        {R"("margins": [10, 20, 30, 40])", {10, 20, 360, 140}},
        {R"("size": [100, 50])", {150, 75, 100, 50}},
        {R"("size": [100, 50], "anchor": [1, 1], "offset": [-10, -20])", {290, 130, 100, 50}},
        {R"("size": [0, 30], "anchor": [0, 0, 1, 0], "margins": [5, 0, 5, 0])", {5, 0, 390, 30}},
        {R"("anchor": [0.25, 0.5, 0.5, 1])", {100, 100, 100, 100}},
    };
    for (const auto& [fields, expected] : cases) {
        SceneObject& object = Show(fmt::format(
            R"({{"name": "box", "components": [{{"type": "RectTransform", {}}}, {{"type": "Image"}}]}})",
            fields));
        EXPECT_EQ(Extent(RenderScreen(), white), expected) << fields;
        // Hidden, so that the next case measures only its own white box.
        object.SetActive(false);
    }

    // The parent's centre moves to x = 210 and its size doubles to 200 by 100, so its top left
    // corner is at (110, 50). The child in that corner grows from 10 to 20 pixels.
    Show(R"({"name": "parent", "scale": [2, 2, 2], "position": [10, 0, 0],
             "components": [{"type": "RectTransform", "size": [100, 50]}],
             "children": [{"name": "corner", "components": [
                 {"type": "RectTransform", "anchor": [0, 0], "size": [10, 10]}, {"type": "Image"}]}]})");
    EXPECT_EQ(Extent(RenderScreen(), white), (Rect{110, 50, 20, 20}));
}

TEST_F(DrawingTest, WindowsAreDrawnBySortOrderAndHideWhileStayingActive) {
    Show(R"({"name": "top", "components": [{"type": "Canvas", "sortingOrder": 2}],
             "children": [{"name": "fill", "components": [{"type": "Image", "color": "#f00"}]}]})");
    Show(
        R"({"name": "low", "components": [{"type": "Canvas", "sortingOrder": 1}, {"type": "Image", "color": "#0f0"}]})");
    // Created last and yet drawn lowest, because the canvases with a sorting order of their own
    // come above it.
    ShowOne<Image>(R"("type": "Image", "color": "#00f")");
    EXPECT_EQ(Middle(), red);
    Get<Canvas>("top").SetEnabled(false);
    EXPECT_EQ(Middle(), green);
    // A disabled canvas hides what is below it without changing the state of those components.
    EXPECT_TRUE(Get<Image>("top/fill").IsActiveAndEnabled());
    // Without its own sorting, "low" falls back to its place among its siblings, where the later
    // blue image covers it.
    Get<Canvas>("low").overrideSorting = false;
    EXPECT_EQ(Middle(), blue);
    // An object scaled to zero covers no pixels, so the green one below shows again.
    canvas.Find("one")->localScale = {};
    EXPECT_EQ(Middle(), green);
}

TEST_F(DrawingTest, CamerasDecideWhichCanvasShows) {
    const auto addCamera = [&](const char* type, int depth, const char* color) {
        const auto text = fmt::format(
            R"({{"name": "it", "components": [
                {{"type": "Camera", "renderType": "{}", "depth": {}, "backgroundColor": "#fff"}},
                {{"type": "Canvas", "camera": "it"}}, {{"type": "Image", "color": "{}"}}]}})",
            type, depth, color);
        return Instantiate(text).GetComponent<Camera>();
    };
    // Overlay cameras are drawn in order of depth, so the one with 30 covers the one with 20,
    // although it was created first.
    const auto deep = addCamera("overlay", 30, "#f00");
    const auto shallow = addCamera("overlay", 20, "#0f0");
    EXPECT_EQ(Middle(), red);

    const auto base = addCamera("base", 50, "#00f");
    // Within a base camera's stack the order of the list counts and not the depth: `shallow` is
    // last and therefore on top.
    base->cameraStack = {deep, shallow};
    EXPECT_EQ(Middle(), green);
    shallow->SetEnabled(false);
    EXPECT_EQ(Middle(), red);
    // The objects are not on the UI layer, so the camera no longer shows its own canvas and the
    // base image appears. With that disabled too, the camera's white background is left.
    deep->cullingMask = 1U << LayerIndex("UI");
    EXPECT_EQ(Middle(), blue);
    base->Owner().GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(Middle(), white);
}

TEST_F(DrawingTest, ImagesShowGradientsRoundCornersAndPictures) {
    auto& image =
        ShowOne<Image>(R"("type": "Image", "color": "#f00", "gradientEnd": "#00f", "cornerRadius": 40)");
    const Picture shot = RenderScreen();
    // The corner's circle has its centre at (40, 40), and (5, 5) is about 49 pixels away from it,
    // outside the radius of 40.
    EXPECT_EQ(shot.Pixel(5, 5), black);
    EXPECT_GT(shot.Pixel(200, 0).r, 250);
    // The gradient runs from red at the top to blue at the bottom, so half way down blue is at
    // about 128.
    EXPECT_NEAR(shot.Pixel(0, 100).b, 128, 2);
    EXPECT_GT(shot.Pixel(200, 199).b, 250);
    image.SetEnabled(false);

    // The picture of 2 by 2 pixels is stretched to the rectangle of 40 by 20, whose left edge is
    // at (400 - 40) / 2 = 180.
    WriteFile(appFolder / "resources/dot.png", AsText(Picture(2, 2, green).EncodePng()));
    WriteResource("Dot", R"({"name": "dot", "components": [{"type": "RectTransform", "size": [40, 20]},
                                                           {"type": "Image", "picture": "dot.png"}]})");
    GetScene().Instantiate(*Resources::LoadTemplate("Dot")).SetParent(&canvas);
    EXPECT_EQ(Extent(RenderScreen(), green), (Rect{180, 90, 40, 20}));

    // The template was loaded before, but the changed file must still be noticed, and the error
    // must name the component and the field.
    WriteFile(appFolder / "resources/dot.png", "no picture");
    EXPECT_THAT([] { GetScene().Instantiate(*Resources::LoadTemplate("Dot")); },
                ThrowsMessage<TemplateError>(HasSubstr(R"(Image: "picture": not a PNG)")));
}

TEST_F(DrawingTest, BadFieldsAreNamed) {
    // Five digits, a letter that is no hexadecimal digit, lists of the wrong length and an unknown
    // word: each error has to quote the field at fault.
    const std::pair<const char*, const char*> cases[] = {
        {R"("type": "Image", "color": "#12345")", R"("color": expected a colour)"},
        {R"("type": "Image", "color": "#12345g")", R"("color": expected a colour)"},
        {R"("type": "RectTransform", "anchor": [1])", R"("anchor": expected 2 or 4)"},
        {R"("type": "RectTransform", "margins": [])", R"("margins": expected 4)"},
        {R"("type": "BasicLabel", "alignment": "middle")", R"("alignment": expected one of "topLeft")"},
    };
    for (const auto& bad : cases)
        EXPECT_THAT([&] { ShowOne<Component>(bad.first); },
                    ThrowsMessage<TemplateError>(HasSubstr(bad.second)));
}

TEST(PictureTest, SurvivesPngAndRefusesDamage) {
    const Picture picture(3, 2, {255, 0, 100, 128});
    Bytes png = picture.EncodePng();
    EXPECT_EQ(Picture::DecodePng(png), picture);
    EXPECT_THROW(Picture::DecodePng(ByteView(png).first(png.size() / 2)), std::runtime_error);
    // A PNG stores its width in bytes 16 to 19, highest first, so a 1 in byte 17 adds 65,536 to
    // the 3. The size has to be refused as such.
    png[17] = 1;  // 65,539 pixels wide
    EXPECT_THAT([&] { Picture::DecodePng(png); }, ThrowsMessage<std::runtime_error>(HasSubstr("at most")));
    EXPECT_THROW(Picture(0, 1), std::invalid_argument);
}

TEST_F(DrawingTest, ASliderFillsUpToItsValue) {
    auto& slider = ShowOne<Slider>(R"("type": "Slider", "fillColor": "#0f0", "maxValue": 4)");
    // With a maximum of 4, the value 1 fills a quarter of 400 pixels. Values outside the range are
    // held to its ends, and one that is not a number counts as empty.
    const std::pair<float, float> cases[] = {{1, 100}, {9, 400}, {-1, 0}, {std::nanf(""), 0}};
    for (const auto& [value, width] : cases) {
        slider.SetValue(value);
        EXPECT_EQ(Extent(RenderScreen(), green).width, width) << value;
    }
}

TEST_F(DrawingTest, AFadeFollowsGameTimeAndGivesWayToTheNext) {
    // Starts out transparent and disabled, to show that the fade goes on while the image is not
    // drawn: after half of its second, white over black gives 128.
    auto& image = ShowOne<Image>(R"("type": "Image", "color": "#ffffff00", "enabled": false)");
    image.FadeTo(1, 1);
    Advance(0.5);
    image.SetEnabled(true);
    EXPECT_NEAR(Middle().r, 128, 1);
    // The new fade starts from the opacity reached, 0.5, and after half of its 0.25 seconds stands
    // at 0.25. The first fade must not go on pulling towards 1.
    image.FadeTo(0, 0.25);
    Advance(0.125);
    EXPECT_FLOAT_EQ(image.color.a, 0.25F);
    Advance(1);
    EXPECT_EQ(Middle(), black);
}

TEST_F(DrawingTest, OnlyWhatChangedIsPaintedAndTheResultIsThatOfAFullRepaint) {
    ShowOne<Image>(R"("type": "Image", "color": "#124", "gradientEnd": "#48c")");
    Show(R"({"name": "panel", "components": [{"type": "RectTransform", "size": [300, 150]},
                                             {"type": "Image", "color": "#0008", "cornerRadius": 20}],
             "children": [
        {"name": "size", "components": [{"type": "BasicLabel", "fontSize": 20, "text": "1.0 MB"}]},
        {"name": "bar", "components": [{"type": "RectTransform", "anchor": [0.5, 1], "size": [200, 10]},
                                       {"type": "Slider", "value": 0.9}]}]})");
    Renderer renderer;
    // The first frame has to paint everything. The second is the same, so no area may be reported.
    renderer.Draw(UiFrame::Compose());
    EXPECT_THAT(renderer.Draw(UiFrame::Compose()), IsEmpty());

    auto& label = Get<BasicLabel>("panel/size");
    // Run in this order on one label, each from the state that the one before left. Even attaching
    // it to the same parent again must lead to a repaint, and the last change destroys it and
    // steps on so that this takes effect.
    const std::function<void()> changes[] = {
        [&] { label.SetText("<i>jf 1000.5 MB</i>"); },
        [&] { label.SetText("2"), Get<Slider>("panel/bar").SetValue(0.1F); },
        [&] {
            label.color = {1, 0, 0, 0.5F};
        },
        [&] {
            label.Owner().localPosition = {0, 70, 0};
        },
        [&] { label.Owner().SetParent(label.Owner().Parent()); },
        [&] { label.Owner().Destroy(), Step(); },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(&change - changes);
        change();
        float painted = 0;
        for (const Rect& area : renderer.Draw(UiFrame::Compose())) painted += area.width * area.height;
        EXPECT_GT(painted, 0);
        // Less than an eighth of the screen, 10,000 pixels, may be painted for any one change,
        // overlapping areas counted twice.
        EXPECT_LT(painted, 400 * 200 / 8);
        // Catches an area that was painted too small: stale pixels would differ from the full
        // rendering.
        EXPECT_TRUE(renderer.Output() == RenderScreen());
    }
}

TEST_F(DrawingTest, TheOutputFollowsTheScreenAndTheRenderScale) {
    Show(
        R"({"name": "box", "components": [{"type": "RectTransform", "size": [100, 40]}, {"type": "Image"}]})");
    Renderer renderer;
    // Draws once at the old size, so that the same renderer has to adapt its output. Afterwards it
    // is 600 * 0.5 = 300 pixels wide, and the box's left edge is at (600 - 100) / 2 * 0.5 = 125.
    renderer.Draw(UiFrame::Compose());
    GetScreen().width = 600;
    GetQuality().uiRenderScale = 0.5F;
    renderer.Draw(UiFrame::Compose());
    EXPECT_EQ(renderer.Output().Width(), 300);
    EXPECT_EQ(Extent(renderer.Output(), white), (Rect{125, 40, 50, 20}));
}

}  // namespace
