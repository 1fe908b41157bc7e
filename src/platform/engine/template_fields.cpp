#include "platform/engine/template_fields.h"

namespace Platform {

std::function<void()> TemplateFields::ReadAction(std::string_view name) {
    std::function<void()> action;
    With(name, [&](const Json& value) {
        const std::string text = Text(value);
        const auto dot = text.rfind('.');
        if (dot == std::string::npos) throw JsonError("expected \"object.Action\"");
        action = m_context.FindAction(text.substr(0, dot), text.substr(dot + 1));
    });
    return action;
}

std::optional<Bytes> TemplateFields::ReadAsset(std::string_view name) {
    std::optional<Bytes> content;
    With(name, [&](const Json& value) { content = m_context.ReadAsset(Text(value)); });
    return content;
}

void TemplateFields::CheckAllRead() const {
    for (const auto& field : m_fields.items()) {
        if (!m_read.contains(field.key())) throw JsonError(fmt::format("\"{}\": no such field", field.key()));
    }
}

std::string TemplateFields::Text(const Json& value) {
    std::string text;
    ReadJson(value, text);
    return text;
}

void TemplateFields::With(std::string_view name, const std::function<void(const Json&)>& read) {
    m_read.emplace(name);
    WithField(m_fields, name, read);
}

}  // namespace Platform
