/*
 * Collects the scene's enabled cameras and puts those that draw to the screen in order.
 * `InDrawOrder` drops the cameras with a target texture and sorts the rest by depth, then places
 * each base camera with its stack, and finally whatever is left.
 */
#include "platform/ui/camera.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/scene.h"
#include "platform/ui/choice.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<Camera>("Camera");

}  // namespace

std::vector<Handle<Camera>> Camera::AllEnabled() {
    auto cameras = GetScene().FindAll<Camera>();
    std::erase_if(cameras, [](const auto& camera) { return !camera->IsEnabled(); });
    return cameras;
}

std::vector<Handle<Camera>> Camera::InDrawOrder() {
    auto cameras = AllEnabled();
    std::erase_if(cameras, [](const auto& camera) { return camera->targetTexture != nullptr; });
    // Stable, so cameras of equal depth stay in creation order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& left, const auto& right) { return left->depth < right->depth; });

    std::vector<Handle<Camera>> order;
    const auto append = [&](const Handle<Camera>& camera) {
        // Lets a camera in once, and only if it is a candidate. A first mention compares 1 > 0 and
        // is added; a second compares 1 > 1, and a disabled camera in a stack 0 > 0, so neither
        // is.
        if (std::ranges::count(cameras, camera) > std::ranges::count(order, camera)) order.push_back(camera);
    };
    for (const auto& camera : cameras) {
        if (camera->renderType != RenderType::Base) continue;
        append(camera);
        std::ranges::for_each(camera->cameraStack, append);
    }
    // Base cameras are in the order by now and are passed over, which leaves the overlays that no
    // stack above brought in, such as those of a disabled base camera.
    std::ranges::for_each(cameras, append);
    return order;
}

void Camera::Bind(TemplateFields& fields) {
    ReadChoice(fields, "renderType", renderType,
               {{"base", RenderType::Base}, {"overlay", RenderType::Overlay}});
    fields.Read("depth", depth);
    fields.Read("backgroundColor", backgroundColor);
}

}  // namespace Platform
