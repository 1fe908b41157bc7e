/*
 * Walks the active objects under each root canvas and gathers what they draw, and where they catch
 * the pointer, into one list each from back to front. Items and pointer areas are first collected
 * in layers, sorted by camera and then by sorting order, and joined at the end. Parents come
 * before their children, so a later entry lies on top; the hit test therefore searches from the
 * back of the list.
 */
#include "platform/ui/ui_frame.h"

#include <cmath>
#include <map>

#include "platform/core/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace Platform {
namespace {

/// Below this nothing can be seen, and Cairo could not invert the transformation.
constexpr float smallestScale = 1e-4F;

bool HasVisibleScale(const Placement& placement) {
    // Mirrored scales fail as well as tiny ones. One infinite or undefined term makes the whole
    // sum so, which lets a single test cover all four.
    return placement.scale.x > smallestScale && placement.scale.y > smallestScale &&
           std::isfinite(placement.scale.x + placement.scale.y + placement.origin.x + placement.origin.y);
}

// Good for one frame: the cameras are read when it is made, and the layers are never emptied.
class Composer {
public:
    UiFrame Compose() {
        for (const auto& canvas : GetScene().FindAll<Canvas>()) {
            // Nested canvases are reached from their root; adding them here too would show them
            // twice.
            if (Canvas::RootOf(canvas->Owner()) == canvas) AddRoot(*canvas);
        }
        UiFrame frame;
        if (!m_cameras.empty()) frame.background = m_cameras.front()->backgroundColor;
        for (const auto& [order, layer] : m_layers) {
            frame.items.insert(frame.items.end(), layer.items.begin(), layer.items.end());
            frame.pointerAreas.insert(frame.pointerAreas.end(), layer.pointerAreas.begin(),
                                      layer.pointerAreas.end());
        }
        return frame;
    }

private:
    /// What an object takes over from its parent.
    struct Inherited {
        std::size_t cameraRank;
        UiFrame* layer;
        bool takesPointer;
        // The nearest object at or above this one that handles the pointer, so a child without a
        // handler passes presses to its parent.
        Handle<SceneObject> receiver;
    };

    void AddRoot(const Canvas& canvas) {
        SceneObject& object = canvas.Owner();
        // One past the last camera: with two cameras, ranked 0 and 1, a canvas tied to neither
        // gets 2 and lies above both.
        std::size_t rank = m_cameras.size();
        const auto camera = canvas.WorldCamera();
        if (camera && canvas.renderMode == Canvas::RenderMode::ScreenSpaceCamera) {
            rank = std::ranges::find(m_cameras, camera) - m_cameras.begin();
            // The canvas is left out if its camera is not among those drawn, or if the camera's
            // mask lacks the bit of the object's layer: layer 5 needs bit 5.
            if (rank == m_cameras.size() || (camera->cullingMask >> (object.layer & 31) & 1) == 0) return;
        }
        const auto raycaster = object.GetComponent<PointerRaycaster>();
        Visit(object, Placement::Of(object),
              {rank, &NewLayer(rank, canvas.sortingOrder), raycaster && raycaster->IsEnabled()});
    }

    UiFrame& NewLayer(std::size_t cameraRank, int sortingOrder) {
        // References into a multimap survive later insertions, so a layer can be held while nested
        // canvases add theirs.
        return m_layers.emplace(std::pair(cameraRank, sortingOrder), UiFrame())->second;
    }

    // The state is passed by value, so what one child changes does not reach its siblings.
    void Visit(SceneObject& object, const Placement& placement, Inherited state) {
        const auto canvas = object.GetComponent<Canvas>();
        if ((canvas && !canvas->IsEnabled()) || !HasVisibleScale(placement)) return;

        bool blocks = false;
        if (canvas && canvas->overrideSorting && Canvas::RootOf(object) != canvas) {
            state.layer = &NewLayer(state.cameraRank, canvas->sortingOrder);
            // A canvas with a sorting order of its own may lie apart from its ancestors, so their
            // handlers no longer receive its presses.
            state.receiver = nullptr;
            blocks = canvas->shields;
        }
        for (const auto& component : object.Components()) {
            if (!component->IsActiveAndEnabled()) continue;
            if (auto* const graphic = dynamic_cast<Graphic*>(component.Get())) {
                AddItems(*graphic, placement, state.layer->items);
                blocks |= graphic->BlocksPointer();
            }
            if (dynamic_cast<PointerHandler*>(component.Get())) {
                state.receiver = &object;
                blocks = true;
            }
        }
        // Added after all components have been seen, so their order does not matter, and before
        // the children, whose areas must lie on top.
        if (blocks && state.takesPointer)
            state.layer->pointerAreas.push_back({placement.ScreenRect(), state.receiver});

        for (const auto& child : object.Children()) {
            if (child->IsActive()) Visit(*child, placement.OfChild(*child), state);
        }
    }

    void AddItems(Graphic& graphic, const Placement& placement, std::vector<DrawItem>& items) {
        // The buffer is reused from graphic to graphic to save allocations.
        m_drawn.clear();
        Log::Guard("a graphic", [&] { graphic.Draw(placement, m_drawn); });
        for (DrawItem& item : m_drawn) {
            // Only the drawing is dropped: a transparent graphic can still block the pointer.
            if (item.IsTransparent() || item.Bounds().IsEmpty()) continue;
            item.source = &graphic;
            items.push_back(std::move(item));
        }
    }

    std::vector<Handle<Camera>> m_cameras = Camera::InDrawOrder();
    /// By camera and sorting order; equal ones stay in the order in which they were met.
    std::multimap<std::pair<std::size_t, int>, UiFrame> m_layers;
    std::vector<DrawItem> m_drawn;
};

}  // namespace

UiFrame UiFrame::Compose() {
    return Composer().Compose();
}

Handle<SceneObject> UiFrame::HitTest(Vector2 point) const {
    if (!ScreenBounds().Contains(point)) return nullptr;
    const auto top = std::find_if(pointerAreas.rbegin(), pointerAreas.rend(),
                                  [&](const PointerArea& area) { return area.bounds.Contains(point); });
    // An area without a receiver ends the search too, so nothing beneath it is hit.
    return top == pointerAreas.rend() ? nullptr : top->receiver;
}

}  // namespace Platform
