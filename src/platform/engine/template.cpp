#include "platform/engine/template.h"

#include <map>

#include "platform/engine/component_registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/template_fields.h"

namespace Platform {
namespace {

/// The elements of a JSON list, without copying them.
struct Elements {
    std::vector<const Json*> all;
};

void ReadJson(const Json& value, Elements& out) {
    if (!value.is_array()) throw JsonError("expected a list");
    for (const Json& element : value) out.all.push_back(&element);
}

}  // namespace

/// Makes every object and component first and binds them afterwards, so a field may refer forwards.
class Template::Builder final : public TemplateFields::Context {
public:
    explicit Builder(const Template& source) : m_source(source) {}

    SceneObject::List Build(Kind kind) {
        try {
            Elements tops;
            if (kind == Kind::Scene) {
                TemplateFields fields(*m_source.m_document, *this);
                fields.Require("objects", tops);
                fields.CheckAllRead();
            } else {
                tops.all.push_back(m_source.m_document.get());
            }
            SceneObject::List objects;
            for (const Json* top : tops.all) objects.push_back(MakeObject(*top));
            for (Unbound& unbound : m_components) Bind(unbound);
            return objects;
        } catch (const std::exception& error) {
            throw TemplateError(fmt::format("{}: {}{}", m_source.m_fileName, m_place, error.what()));
        }
    }

    SceneObject& FindObject(const std::string& id) const override {
        const auto count = m_objects.count(id);
        if (count == 0) throw JsonError(fmt::format("no object is named \"{}\"", id));
        if (count > 1)
            throw JsonError(fmt::format("several objects are named \"{}\"; give one an \"id\"", id));
        return *m_objects.find(id)->second;
    }

    std::function<void()> FindAction(const std::string& id, const std::string& action) const override {
        const SceneObject& object = FindObject(id);
        for (const Unbound& candidate : m_components) {
            const auto found = candidate.type->actions.find(action);
            if (&candidate.component->Owner() != &object || found == candidate.type->actions.end()) continue;
            return [target = Handle<Component>(candidate.component), call = found->second] {
                if (target) call(*target);
            };
        }
        throw JsonError(fmt::format("no component of \"{}\" has the action \"{}\"", id, action));
    }

    Bytes ReadAsset(const std::string& path) const override {
        auto content = m_source.m_readAsset ? m_source.m_readAsset(path) : std::nullopt;
        if (!content) throw JsonError(fmt::format("cannot load \"{}\"", path));
        return std::move(*content);
    }

private:
    struct Unbound {
        Component* component;
        const ComponentType* type;
        std::string typeName;
        TemplateFields fields;
    };

    std::unique_ptr<SceneObject> MakeObject(const Json& description) {
        TemplateFields fields(description, *this);
        std::unique_ptr<SceneObject> object(new SceneObject(""));
        fields.Require("name", object->name);
        m_place = fmt::format("object \"{}\": ", object->name);

        std::string id = object->name;
        std::string layer = "Default";
        Elements components;
        Elements children;
        fields.Read("id", id);
        fields.Read("active", object->m_active);
        fields.Read("layer", layer);
        fields.Read("position", object->localPosition);
        fields.Read("scale", object->localScale);
        fields.Read("components", components);
        fields.Read("children", children);
        fields.CheckAllRead();
        object->layer = LayerIndex(layer);
        if (object->layer < 0) throw JsonError(fmt::format("\"layer\": no layer is named \"{}\"", layer));

        m_objects.emplace(id, object.get());
        for (const Json* component : components.all) MakeComponent(*object, *component);
        for (const Json* child : children.all) {
            object->m_children.emplace_back(MakeObject(*child))->m_parent = object.get();
        }
        return object;
    }

    void MakeComponent(SceneObject& object, const Json& description) {
        TemplateFields fields(description, *this);
        std::string typeName;
        fields.Require("type", typeName);
        const ComponentType* const type = FindComponentType(typeName);
        if (!type) throw JsonError(fmt::format("\"type\": no component is named \"{}\"", typeName));
        m_components.push_back({&object.Attach(type->create()), type, typeName, std::move(fields)});
    }

    void Bind(Unbound& unbound) {
        m_place = fmt::format("object \"{}\", {}: ", unbound.component->Owner().name, unbound.typeName);
        unbound.fields.Read("enabled", unbound.component->m_enabled);
        unbound.component->Bind(unbound.fields);
        unbound.fields.CheckAllRead();
    }

    const Template& m_source;
    std::multimap<std::string, SceneObject*> m_objects;
    std::vector<Unbound> m_components;
    std::string m_place;
};

Template::Template(std::string fileName, std::string_view text, AssetReader readAsset)
    : m_fileName(std::move(fileName)), m_readAsset(std::move(readAsset)) {
    try {
        m_document = std::make_shared<const Json>(ParseJson(text));
    } catch (const JsonError& error) {
        throw TemplateError(fmt::format("{}: {}", m_fileName, error.what()));
    }
}

SceneObject::List Template::Build(Kind kind) const {
    return Builder(*this).Build(kind);
}

}  // namespace Platform
