/*
 * Implements the tree of objects, in which a parent owns its children and the scene owns the
 * roots. `Attach` and `Detach` handle ownership alone, while the public methods around them also
 * register and wake components or refresh their liveness. A change of activity or parent can
 * affect everything below an object, so the refresh covers the whole subtree.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/text.h"
#include "platform/engine/scene.h"

namespace Platform {

int LayerIndex(std::string_view name) {
    if (name == "Default") return 0;
    return name == "UI" ? 5 : -1;
}

bool SceneObject::IsActiveInHierarchy() const {
    return m_active && (!m_parent || m_parent->IsActiveInHierarchy());
}

void SceneObject::SetActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    RefreshLiveness();
}

void SceneObject::SetParent(Handle<SceneObject> parent) {
    // Walks up from the new parent before anything changes. With B below A, putting A under B goes
    // from B to A, meets this object and throws.
    for (const SceneObject* above = parent.Get(); above; above = above->m_parent) {
        if (above == this) throw std::logic_error("the object \"" + name + "\" cannot be put below itself");
    }
    // `Detach` finds the old siblings through `m_parent` and then clears it, so the new parent is
    // set afterwards.
    auto self = Detach();
    m_parent = parent.Get();
    (m_parent ? m_parent->m_children : GetScene().m_roots).push_back(std::move(self));
    RefreshLiveness();
}

std::vector<Handle<SceneObject>> SceneObject::Children() const {
    return ToHandles(m_children);
}

Handle<SceneObject> SceneObject::Find(std::string_view path) const {
    const auto slash = path.find('/');
    for (const auto& child : m_children) {
        // For "Panel/Title" the slash is at 5: "Panel" is matched here and "Title" is sought below
        // it. If that fails, the next child named "Panel" is tried.
        if (child->name != path.substr(0, slash)) continue;
        if (slash == std::string_view::npos) return child.get();
        if (auto found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component& added = Attach(std::move(component));
    // Listed before `Wake`, so that the component's own `Awake` can find it through the scene.
    GetScene().m_components.push_back(&added);
    added.Wake();
    return added;
}

std::vector<Handle<Component>> SceneObject::Components() const {
    return ToHandles(m_components);
}

void SceneObject::Destroy() {
    GetScene().m_doomedObjects.emplace_back(this);
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    component->m_owner = this;
    return *m_components.emplace_back(std::move(component));
}

// The caller receives the ownership: dropping the result destroys the object and everything below
// it.
std::unique_ptr<SceneObject> SceneObject::Detach() {
    List& siblings = m_parent ? m_parent->m_children : GetScene().m_roots;
    const auto place = std::ranges::find(siblings, this, &std::unique_ptr<SceneObject>::get);
    auto self = std::move(*place);
    siblings.erase(place);
    m_parent = nullptr;
    return self;
}

void SceneObject::CollectComponents(std::vector<Component*>& found) const {
    for (const auto& component : m_components) found.push_back(component.get());
    for (const auto& child : m_children) child->CollectComponents(found);
}

void SceneObject::RefreshLiveness() const {
    // Gathered before the first call, so that the loop does not walk the tree while components
    // react.
    std::vector<Component*> components;
    CollectComponents(components);
    for (Component* component : components) component->RefreshLiveness();
}

}  // namespace Platform
