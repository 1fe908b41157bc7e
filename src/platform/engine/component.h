// A piece of behaviour on a scene object. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

namespace Platform {

class SceneObject;
class TemplateFields;

/// Made by `SceneObject::AddComponent` or by a template. An exception from one of the engine's calls is
/// logged, and the frame goes on.
class Component : public Object {
public:
    /// Not yet known in the constructor; use `Awake`.
    SceneObject& Owner() const { return *m_owner; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active together with all its ancestors.
    bool IsActiveAndEnabled() const { return m_live; }

    /// Runs `routine` up to its first wait, and from then on in the frame loop, also while this component
    /// is disabled, until it ends or this component is destroyed. An exception ends it and is logged.
    std::shared_ptr<Operation> StartRoutine(Routine routine);

    /// Removes this component, not its object, at the end of the frame.
    void Destroy();

protected:
    /// Reads the fields that a template gives, before `Awake`. An exception here rejects the template.
    virtual void Bind(TemplateFields& /*fields*/) {}
    /// At creation, active or not, once every object of the same template or scene exists.
    virtual void Awake() {}
    /// Whenever `IsActiveAndEnabled` changes, the first time right after `Awake`.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Once, before the first `Update`.
    virtual void Start() {}
    /// Every frame while active and enabled, in the order in which the components were created.
    virtual void Update() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    /// Everything destroyed together with this component still exists during the call.
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneObject;
    friend class Template;

    enum class Stage { Created, Awake, Started, Destroyed };

    void Call(void (Component::*hook)());
    void Wake();
    void RefreshLiveness();
    void Retire();

    SceneObject* m_owner = nullptr;
    Stage m_stage = Stage::Created;
    bool m_enabled = true;
    bool m_live = false;
};

}  // namespace Platform
