// The scene owns every object; everyone else holds a `Handle`. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/routine_runner.h"
#include "platform/engine/scene_object.h"

namespace Platform {

class Template;

class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new, active object at the top level.
    SceneObject& Create(std::string name);
    /// A new top-level object from a template. Throws `TemplateError`, and then leaves nothing behind.
    SceneObject& Instantiate(const Template& source);
    /// Creates the objects of a scene file, and destroys those of before that are not kept across scenes.
    /// Throws `TemplateError`, and then changes nothing.
    void Load(const Template& source);

    std::vector<Handle<SceneObject>> Roots() const { return ToHandles(m_roots); }
    /// The first active object of that name, at any depth.
    Handle<SceneObject> Find(std::string_view name) const;

    /// Every `T` on an active object, enabled or not, in creation order.
    template <typename T>
    std::vector<Handle<T>> FindAll() const {
        std::vector<Handle<T>> found;
        for (Component* component : m_components) {
            auto* const match = dynamic_cast<T*>(component);
            if (match && component->Owner().IsActiveInHierarchy()) found.emplace_back(match);
        }
        return found;
    }

private:
    friend class Component;
    friend class Engine;
    friend class SceneObject;

    void Adopt(SceneObject::List objects);

    void StartComponents();
    void UpdateComponents();
    void NotifyFocus(bool focused);
    void DestroyDoomed();
    void DestroyAll();
    void DestroyNow(SceneObject& object);
    void Forget(Component& component);

    SceneObject::List m_roots;
    std::vector<Component*> m_components;
    RoutineRunner m_routines;
    std::vector<Handle<SceneObject>> m_doomedObjects;
    std::vector<Handle<Component>> m_doomedComponents;
};

Scene& GetScene();

}  // namespace Platform
