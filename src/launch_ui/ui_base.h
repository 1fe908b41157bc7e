// The base of the game's screens. A panel is a plain object that loads one template from the asset packages,
// puts it on the launcher's UI root, and shows, hides and disposes of it. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "launch_ui/ui_panel.h"
#include "platform/engine/scene_object.h"

namespace Patch {

class UIBase {
public:
    using ObjectHandle = Platform::Handle<Platform::SceneObject>;

    UIBase(const UIBase&) = delete;
    UIBase& operator=(const UIBase&) = delete;
    /// Leaves the panel's object in the scene; `Dispose` removes it.
    virtual ~UIBase() = default;

    /// Loads the template once, names it `name` and calls `OnResourceInited`. With layer -1 it stays at the
    /// top level. It is as active as the template made it. A failed load is logged and gives nothing.
    Platform::Handle<UIPanel> InitInstance(const std::string& name, std::int32_t layer);
    /// Nothing unless the global routine host's object has a resource manager that knows the template.
    static ObjectHandle Load(std::string_view name);
    /// The file name without its extension, in lower case.
    static std::string GetUITemplatePath(std::string_view uiName);

    /// Shows a loaded panel, then calls `OnShow` and `Register`.
    void PushUI(std::int32_t layer, const std::any& param);
    /// Hides it and tells the subclass nothing.
    void PopUI();
    /// Hides it, then calls `UnRegister` and `OnClose`, loaded or not.
    virtual void HideUI();
    /// Calls `OnDispose` and `UnRegister` of a loaded panel and destroys its object.
    virtual void Dispose();

    virtual void Init() {}
    virtual std::string GetResPath() const { return {}; }
    virtual void GUIEvent(ObjectHandle obj, std::int32_t index) = 0;
    /// For the game to call; the engine does not.
    virtual void Update() {}
    virtual void OnClose() {}
    virtual void OnShow(const std::any& /*param*/) {}

    bool ActiveSelf() const { return m_instance && m_instance->visible(); }
    ObjectHandle GetSceneObject() const { return m_instance ? &m_instance->Owner() : nullptr; }
    void ProcessGUIEvent(ObjectHandle go, std::int32_t index) { GUIEvent(std::move(go), index); }
    std::int32_t GetLayer() const { return 0; }

    /// 0 for a text that is no such number.
    static std::int32_t GetInt(std::string_view v);
    static std::int64_t GetLong(std::string_view v);
    /// With the decimal point and the group separator of the device's locale.
    static float GetFloat(std::string_view v);

    /// `name` as a path if it is one that exists. Otherwise its last part: a direct child of that name, or
    /// else the same search below each child in turn.
    static ObjectHandle GetSceneObjectByName(std::string_view name, ObjectHandle sceneObject);
    ObjectHandle GetSceneObjectByName(std::string_view name) const {
        return GetSceneObjectByName(name, GetSceneObject());
    }
    template <typename T>
    Platform::Handle<T> GetComponentByName(std::string_view name) const {
        const auto object = GetSceneObjectByName(name);
        return object ? object->template GetComponent<T>() : nullptr;
    }

protected:
    UIBase() = default;

    virtual void OnResourceInited() { Init(); }
    virtual void Register() {}
    virtual void UnRegister() {}
    virtual void OnDispose() {}

    Platform::Handle<UIPanel> m_instance;
};

}  // namespace Patch
