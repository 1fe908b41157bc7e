// What stands for a Java object where there is no Java: a table of methods and fields. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/device/java_bridge.h"

namespace Platform {

class LocalJavaObject : public JavaObject {
public:
    explicit LocalJavaObject(std::string className) : m_className(std::move(className)) {}

    /// Adds a method, or an overload of one with another number of parameters. `body` is called with the
    /// arguments as the `Parameters`, among which `JavaValue` accepts anything.
    template <typename... Parameters, typename Body>
    void Define(const std::string& method, Body body) {
        m_methods[{method, sizeof...(Parameters)}] = [body, what = "an argument of " + m_className + '.' +
                                                                   method](const JavaArguments& arguments) {
            return [&]<std::size_t... Index>(std::index_sequence<Index...>)->JavaValue {
                return body(Convert<Parameters>(arguments[Index], what)...);
            }
            (std::index_sequence_for<Parameters...>());
        };
    }
    void SetField(const std::string& name, JavaValue value) { m_fields[name] = std::move(value); }

    JavaValue Invoke(const std::string& method, const JavaArguments& arguments) override;
    JavaValue Field(const std::string& name) override;

private:
    template <typename T>
    static T Convert(const JavaValue& value, const std::string& what) {
        if constexpr (std::is_same_v<T, JavaValue>) {
            return value;
        } else {
            return JavaCast<T>(value, what);
        }
    }

    std::string m_className;
    std::map<std::pair<std::string, std::size_t>, std::function<JavaValue(const JavaArguments&)>> m_methods;
    std::map<std::string, JavaValue> m_fields;
};

}  // namespace Platform
