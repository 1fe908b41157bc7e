/*
 * Stage, own switch and the object's activity combine into one flag, `m_live`, and a change of it
 * calls `OnEnable` or `OnDisable`. Hooks run through `Call`, which logs what they throw.
 */
#include "platform/engine/component.h"

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/scene.h"

namespace Platform {

void Component::SetEnabled(bool enabled) {
    m_enabled = enabled;
    RefreshLiveness();
}

std::shared_ptr<Operation> Component::StartRoutine(Routine routine) {
    return GetScene().m_routines.Start(*this, std::move(routine));
}

void Component::Destroy() {
    GetScene().m_doomedComponents.emplace_back(this);
}

void Component::Call(void (Component::*hook)()) {
    try {
        (this->*hook)();
    } catch (...) {
        Log::Exception(TypeName(typeid(*this)), std::current_exception());
    }
}

void Component::Wake() {
    // Set before the hook, so a component that disables itself in `Awake` gets no `OnEnable`.
    m_stage = Stage::Awake;
    Call(&Component::Awake);
    RefreshLiveness();
}

void Component::RefreshLiveness() {
    const bool awake = m_stage == Stage::Awake || m_stage == Stage::Started;
    const bool live = awake && m_enabled && m_owner->IsActiveInHierarchy();
    if (live == m_live) return;
    // Stored before the hook runs, so a hook that calls `SetEnabled` compares against the new
    // state.
    m_live = live;
    Call(live ? &Component::OnEnable : &Component::OnDisable);
}

void Component::Retire() {
    // This stage counts as not live, so a live component gets `OnDisable` before `OnDestroy`.
    m_stage = Stage::Destroyed;
    RefreshLiveness();
    Call(&Component::OnDestroy);
}

}  // namespace Platform
