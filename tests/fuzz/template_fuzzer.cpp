/*
 * Builds a scene or a single object from the input as template text, then steps, draws and clicks
 * it. A refused template must leave the scene as it was. For an accepted one there is no further
 * check: it has to get through without an exception or a crash.
 */
#include "fuzz/fuzzer.h"
#include "fuzz/small_screen.h"
#include "platform/engine/template.h"
#include "platform/ui/pointer.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"

using namespace Platform;

namespace {

std::optional<Bytes> ReadAsset(const std::string& path) {
    static const Bytes png = Picture(3, 2, {200, 100, 50, 255}).EncodePng();
    // Any path ending in .png finds the same small picture, others find nothing, so both outcomes
    // can be reached.
    return path.ends_with(".png") ? std::optional(png) : std::nullopt;
}

/// As a scene if it is one, and else as an object on a canvas like the launcher's.
bool Build(Testing::TestEngine& engine, std::string_view text) {
    SceneObject& canvas = engine.Instantiate(R"({"name": "canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "PointerRaycaster"}]})");
    try {
        const Template source("fuzz.json", text, ReadAsset);
        // A plain text search decides, so the quoted word counts wherever it stands.
        if (text.find(R"("objects")") != text.npos) {
            GetScene().Load(source);
        } else {
            GetScene().Instantiate(source).SetParent(&canvas);
        }
        return true;
    } catch (const TemplateError&) {
        // The one root left is the canvas made above.
        Check(GetScene().Roots().size() == 1, "a bad template leaves nothing behind");
        return false;
    }
}

}  // namespace

void Fuzz(ByteView input) {
    Testing::TestEngine& engine = RestartOnSmallScreen();
    if (!Build(engine, AsText(input))) return;

    Renderer renderer;
    engine.Step();
    renderer.Draw(UiFrame::Compose());
    for (const std::string& text : VisibleTexts()) {
        if (ClickButton(text)) break;
    }
    ClickAt({80, 36});
    engine.Step();
    renderer.Draw(UiFrame::Compose());
}
