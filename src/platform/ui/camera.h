// A camera decides whether, and in which order, the canvases that name it are drawn. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/color.h"

namespace Platform {

class Picture;

class Camera final : public Component {
public:
    enum class RenderType { Base, Overlay };

    /// Every active and enabled camera, in creation order.
    static std::vector<Handle<Camera>> AllEnabled();
    /// The same cameras from back to front: each base camera by depth, followed by its stack, and last the
    /// overlay cameras that no stack holds, by depth.
    static std::vector<Handle<Camera>> InDrawOrder();

    RenderType renderType = RenderType::Base;
    float depth = 0;
    /// One bit for each layer whose root canvases this camera shows.
    std::uint32_t cullingMask = ~0U;
    /// What the screen is cleared to, when this is the first base camera.
    Color backgroundColor{0, 0, 0, 1};
    /// The overlay cameras drawn over this base camera, in this order.
    std::vector<Handle<Camera>> cameraStack;
    /// A camera that has one is left out of the screen.
    std::shared_ptr<Picture> targetTexture;

    // Kept for the game's own rendering; a canvas looks the same through any projection.
    bool orthographic = false;
    float orthographicSize = 5;
    float nearClipPlane = 0.3F;
    float farClipPlane = 1000;
    bool renderPostProcessing = true;

protected:
    void Bind(TemplateFields& fields) override;
};

}  // namespace Platform
