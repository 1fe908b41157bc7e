// A test engine with a small screen and one root canvas, on which a canvas unit is a pixel.
#pragma once

#include <ostream>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/placement.h"
#include "support/test_engine.h"

namespace Platform {

inline void PrintTo(const Color32& color, std::ostream* out) {
    *out << fmt::format("#{:02x}{:02x}{:02x}{:02x}", color.r, color.g, color.b, color.a);
}

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << fmt::format("{}x{} at {},{}", rect.width, rect.height, rect.x, rect.y);
}

}  // namespace Platform

namespace Testing {

inline constexpr Platform::Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255};
inline constexpr Platform::Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

class UiTest : public testing::Test, public TestEngine {
public:
    UiTest() : TestEngine([](Platform::EngineOptions& options) { options.screen = {400, 200}; }) {}

    /// Makes an object from template text, as the last child of the canvas.
    Platform::SceneObject& Show(std::string_view text) {
        Platform::SceneObject& object = Instantiate(text);
        object.SetParent(&canvas);
        return object;
    }

    /// An object that fills the canvas, with a `T` that has these template fields.
    template <typename T>
    T& ShowOne(std::string_view fields) {
        return *Show(fmt::format(R"({{"name": "one", "components": [{{{}}}]}})", fields))
                    .template GetComponent<T>();
    }

    template <typename T>
    T& Get(std::string_view path) {
        return *canvas.Find(path)->GetComponent<T>();
    }

    Platform::SceneObject& canvas = Instantiate(
        R"({"name": "canvas", "components": [{"type": "Canvas"}, {"type": "PointerRaycaster"}]})");
};

}  // namespace Testing
