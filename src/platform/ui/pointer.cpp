/*
 * Turns presses, moves and releases into calls on the handlers of one object. A press picks that
 * object by a hit test on a freshly composed frame, and drags and the release then go to it
 * without another search. A scroll holds on to nothing and goes to whatever lies under the
 * position. The frame of the latest press is a shared service, so `WentDownThisFrame` answers for
 * all pointers.
 */
#include "platform/ui/pointer.h"

#include "platform/core/log.h"
#include "platform/engine/services.h"
#include "platform/engine/time.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_frame.h"

namespace Platform {
namespace {

struct LatestPress {
    std::int64_t frame = -1;
};

Handle<SceneObject> ReceiverAt(Vector2 position) {
    return UiFrame::Compose().HitTest(position);
}

template <typename Parameter, typename Argument>
void Notify(const Handle<SceneObject>& object, void (PointerHandler::*call)(Parameter),
            const Argument& argument) {
    if (!object) return;
    for (const auto& component : object->Components()) {
        auto* const handler = dynamic_cast<PointerHandler*>(component.Get());
        // Asked just before each call, so a handler can still disable a component that comes after
        // it.
        if (handler && component->IsActiveAndEnabled())
            Log::Guard("a pointer handler", [&] { (handler->*call)(argument); });
    }
}

}  // namespace

void Pointer::Press(Vector2 position) {
    // Noted before any handler runs, so that one asking `WentDownThisFrame` already gets true.
    GetServices().GetOrCreate<LatestPress>().frame = GetTime().FrameCount();
    // The release of an earlier press may have been lost, with the focus for example.
    Notify(m_pressed, &PointerHandler::OnPointerUp, PointerEvent{position});
    m_pressed = ReceiverAt(position);
    Notify(m_pressed, &PointerHandler::OnPointerDown, PointerEvent{position});
}

void Pointer::Move(Vector2 position) {
    Notify(m_pressed, &PointerHandler::OnPointerDrag, PointerEvent{position});
}

void Pointer::Release(Vector2 position) {
    // Emptied before the handlers run, so that a press made from within one is not wiped out
    // afterwards.
    const auto pressed = std::exchange(m_pressed, nullptr);
    Notify(pressed, &PointerHandler::OnPointerUp, PointerEvent{position});
    // Tested after `OnPointerUp`, so what that handler changed on the screen counts. Two null
    // handles also match, and `Notify` ignores them.
    if (ReceiverAt(position) == pressed)
        Notify(pressed, &PointerHandler::OnPointerClick, PointerEvent{position});
}

void Pointer::Scroll(Vector2 position, float steps) {
    Notify(ReceiverAt(position), &PointerHandler::OnScroll, steps);
}

bool Pointer::WentDownThisFrame() {
    return GetServices().GetOrCreate<LatestPress>().frame == GetTime().FrameCount();
}

void ClickAt(Vector2 position) {
    Pointer pointer;
    pointer.Press(position);
    pointer.Release(position);
}

}  // namespace Platform
