// A named node of the scene, with a placement, children and components. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/vector.h"

namespace Platform {

/// The index of a render layer ("Default" or "UI"); -1 for any other name.
int LayerIndex(std::string_view name);

/// Made by `Scene::Create` or by a template, and owned by the scene.
class SceneObject final : public Object {
public:
    std::string name;
    std::string tag;
    int layer = 0;
    /// The placement within the parent.
    Vector3 localPosition;
    Vector3 localScale{1, 1, 1};

    bool IsActive() const { return m_active; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool active);

    Handle<SceneObject> Parent() const { return m_parent; }
    /// Makes this the last child of `parent`, or a top-level object when that is absent; the local
    /// placement stays. Throws `std::logic_error` if `parent` is this object or lies below it.
    void SetParent(Handle<SceneObject> parent);
    /// A copy, so the tree may change while it is walked.
    std::vector<Handle<SceneObject>> Children() const;
    /// The descendant at a path of child names, such as "Panel/Title".
    Handle<SceneObject> Find(std::string_view path) const;

    /// Runs the component's `Awake` before it returns.
    template <std::derived_from<Component> T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(std::make_unique<T>()));
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    /// The first component that is a `T`, enabled or not.
    template <typename T>
    Handle<T> GetComponent() const {
        for (const auto& component : m_components) {
            if (auto* const found = dynamic_cast<T*>(component.get())) return found;
        }
        return nullptr;
    }
    std::vector<Handle<Component>> Components() const;

    /// Spares this object, while it is at the top level, when another scene is loaded.
    void KeepAcrossScenes() { m_keptAcrossScenes = true; }
    /// Removes this object and everything below it at the end of the frame.
    void Destroy();

private:
    friend class Scene;
    friend class Template;

    using List = std::vector<std::unique_ptr<SceneObject>>;

    explicit SceneObject(std::string objectName) : name(std::move(objectName)) {}

    Component& Attach(std::unique_ptr<Component> component);
    std::unique_ptr<SceneObject> Detach();
    void CollectComponents(std::vector<Component*>& found) const;
    void RefreshLiveness() const;

    SceneObject* m_parent = nullptr;
    List m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_active = true;
    bool m_keptAcrossScenes = false;
};

}  // namespace Platform
