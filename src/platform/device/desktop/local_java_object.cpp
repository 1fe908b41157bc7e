#include "platform/device/desktop/local_java_object.h"

#include <fmt/core.h>

namespace Platform {

JavaValue LocalJavaObject::Invoke(const std::string& method, const JavaArguments& arguments) {
    const auto found = m_methods.find({method, arguments.size()});
    if (found == m_methods.end()) {
        throw JavaError(fmt::format("{} has no method {} that takes {} arguments", m_className, method,
                                    arguments.size()));
    }
    return found->second(arguments);
}

JavaValue LocalJavaObject::Field(const std::string& name) {
    const auto found = m_fields.find(name);
    if (found == m_fields.end()) throw JavaError(fmt::format("{} has no field {}", m_className, name));
    return found->second;
}

}  // namespace Platform
