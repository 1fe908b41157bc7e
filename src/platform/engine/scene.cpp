/*
 * Owns the object tree through `m_roots` and keeps a flat list of its components, through which
 * the start, update and focus calls are made. New trees from templates enter through `Adopt`.
 * Removal takes two steps: objects and components are first queued as doomed, and `DestroyDoomed`
 * later retires them, takes them off the flat list and frees them.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/engine/template.h"

// The loops over `m_components` go by index, because a component's call may add components.

namespace Platform {
namespace {

// Searches depth first, testing an object before its children. An inactive object hides everything
// below it.
Handle<SceneObject> FindActive(const std::vector<Handle<SceneObject>>& objects, std::string_view name) {
    for (const auto& object : objects) {
        if (!object->IsActive()) continue;
        if (object->name == name) return object;
        if (auto found = FindActive(object->Children(), name)) return found;
    }
    return nullptr;
}

}  // namespace

SceneObject& Scene::Create(std::string name) {
    return *m_roots.emplace_back(new SceneObject(std::move(name)));
}

SceneObject& Scene::Instantiate(const Template& source) {
    SceneObject::List objects = source.Build(Template::Kind::Object);
    // The reference outlives the move into the scene, since only the `unique_ptr` moves and the
    // object stays where it is.
    SceneObject& root = *objects.front();
    Adopt(std::move(objects));
    return root;
}

void Scene::Load(const Template& source) {
    SceneObject::List objects = source.Build(Template::Kind::Scene);
    // The build comes first, so a throw leaves the old scene alone. `Destroy` only queues the old
    // roots, which therefore still exist while the new components wake.
    for (const auto& root : m_roots) {
        if (!root->m_keptAcrossScenes) root->Destroy();
    }
    Adopt(std::move(objects));
}

Handle<SceneObject> Scene::Find(std::string_view name) const {
    return FindActive(Roots(), name);
}

void Scene::Adopt(SceneObject::List objects) {
    std::vector<Component*> components;
    for (auto& object : objects) m_roots.emplace_back(std::move(object))->CollectComponents(components);
    // The whole batch is listed before the first `Wake`, so a component can already find the
    // others. The loop below uses the local list, because a component added meanwhile is woken by
    // `AddComponent`.
    m_components.insert(m_components.end(), components.begin(), components.end());
    for (Component* component : components) component->Wake();
}

void Scene::StartComponents() {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& component = *m_components[i];
        if (!component.m_live || component.m_stage != Component::Stage::Awake) continue;
        // Set before the call, so that `Start` is made once.
        component.m_stage = Component::Stage::Started;
        component.Call(&Component::Start);
    }
}

void Scene::UpdateComponents() {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& component = *m_components[i];
        if (component.m_live && component.m_stage == Component::Stage::Started)
            component.Call(&Component::Update);
    }
}

void Scene::NotifyFocus(bool focused) {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& component = *m_components[i];
        if (component.m_live) Log::Guard("a focus call", [&] { component.OnApplicationFocus(focused); });
    }
}

void Scene::DestroyDoomed() {
    // Retiring a component may doom more, which lands in the emptied queues and is taken by
    // another round. Something queued twice is skipped the second time, as its handle has expired.
    while (!m_doomedObjects.empty() || !m_doomedComponents.empty()) {
        for (const auto& component : std::exchange(m_doomedComponents, {})) {
            if (!component) continue;
            component->Retire();
            Forget(*component);
            std::erase_if(component->Owner().m_components,
                          [doomed = component.Get()](const auto& owned) { return owned.get() == doomed; });
        }
        for (const auto& object : std::exchange(m_doomedObjects, {})) {
            if (object) DestroyNow(*object);
        }
    }
}

void Scene::DestroyAll() {
    while (!m_roots.empty()) DestroyNow(*m_roots.back());
}

void Scene::DestroyNow(SceneObject& object) {
    // A destroy call may add to the subtree, so look again until nothing in it is left to retire.
    std::vector<Component*> components;
    // If retiring the only component adds a child with another, the second pass retires that one
    // and the third finds nothing new. `components` then holds the full subtree for the loop that
    // follows.
    for (bool retiredAny = true; retiredAny;) {
        retiredAny = false;
        components.clear();
        object.CollectComponents(components);
        for (Component* component : components) {
            if (component->m_stage == Component::Stage::Destroyed) continue;
            component->Retire();
            retiredAny = true;
        }
    }
    for (Component* component : components) Forget(*component);
    object.Detach().reset();
}

void Scene::Forget(Component& component) {
    // The routines and the flat list hold raw pointers to the component, so both must let go
    // before it is freed.
    m_routines.EndAllOf(component);
    std::erase(m_components, &component);
}

}  // namespace Platform
