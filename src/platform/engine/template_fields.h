// What a template says about one component; see `Component::Bind`. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/engine/scene_object.h"

namespace Platform {

/// A wrong value throws, and so does a field that `Bind` leaves unread, which catches misspellings.
class TemplateFields {
public:
    /// Resolves the names that fields hold. Each call throws `JsonError` for one that it does not know.
    class Context {
    public:
        virtual ~Context() = default;
        virtual SceneObject& FindObject(const std::string& id) const = 0;
        virtual std::function<void()> FindAction(const std::string& id, const std::string& action) const = 0;
        virtual Bytes ReadAsset(const std::string& path) const = 0;
    };

    TemplateFields(const Json& fields, const Context& context) : m_fields(fields), m_context(context) {}

    /// Any type that has a `ReadJson`. A missing field leaves `out` as it is.
    template <typename T>
    void Read(std::string_view name, T& out) {
        With(name, [&](const Json& value) { ReadJson(value, out); });
    }

    /// A reference to an object of the same template, or to that object's component of type `T`.
    template <typename T>
    void Read(std::string_view name, Handle<T>& out) {
        With(name, [&](const Json& value) {
            SceneObject& object = m_context.FindObject(Text(value));
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = &object;
            } else {
                out = object.GetComponent<T>();
                if (!out) throw JsonError(fmt::format("\"{}\" has no {}", object.name, TypeName(typeid(T))));
            }
        });
    }

    template <typename T>
    void Require(std::string_view name, T& out) {
        if (!FindField(m_fields, name)) throw JsonError(fmt::format("\"{}\": missing", name));
        Read(name, out);
    }

    /// A field of the form "object.Action", for an action that a component of that object registered.
    /// Empty when the field is missing. The action does nothing once that component is gone.
    std::function<void()> ReadAction(std::string_view name);

    /// The content of the file that the field names; nothing when the field is missing.
    std::optional<Bytes> ReadAsset(std::string_view name);

    void CheckAllRead() const;

private:
    static std::string Text(const Json& value);
    void With(std::string_view name, const std::function<void(const Json&)>& read);

    const Json& m_fields;
    const Context& m_context;
    std::set<std::string, std::less<>> m_read;
};

}  // namespace Platform
