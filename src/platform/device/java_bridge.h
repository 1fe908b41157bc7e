// Calls into Java by class and method name. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

/// An unknown class, method or field, arguments that fit no overload, or an exception on the Java side.
struct JavaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JavaObject;
/// The Java side may collect the object once the last of these is gone.
using JavaRef = std::shared_ptr<JavaObject>;
/// Null, and the result of a method that has none.
using JavaNull = std::monostate;
using JavaValue = std::variant<JavaNull, bool, std::int32_t, std::int64_t, double, std::string,
                               std::vector<std::string>, JavaRef>;
using JavaArguments = std::vector<JavaValue>;

/// Throws `JavaError`, naming `what`, unless `value` is a `T`. A null counts as an empty text.
template <typename T>
T JavaCast(const JavaValue& value, const std::string& what) {
    if (const T* const held = std::get_if<T>(&value)) return *held;
    const bool isNull = std::holds_alternative<JavaNull>(value);
    if (isNull && std::is_same_v<T, std::string>) return T();
    throw JavaError(what + (isNull ? " is null" : " has the wrong type"));
}

class JavaObject {
public:
    virtual ~JavaObject() = default;

    virtual JavaValue Invoke(const std::string& method, const JavaArguments& arguments) = 0;
    virtual JavaValue Field(const std::string& name) = 0;

    template <typename Result>
    Result Call(const std::string& method, const JavaArguments& arguments = {}) {
        return JavaCast<Result>(Invoke(method, arguments), "the result of " + method);
    }
};

/// A `JavaRef` that a backend gives is never empty: a null travels as `JavaNull`.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    virtual JavaValue InvokeStatic(const std::string& className, const std::string& method,
                                   const JavaArguments& arguments) = 0;
    /// With the constructor that takes no arguments.
    virtual JavaRef New(const std::string& className) = 0;
    virtual JavaRef CurrentActivity() = 0;

    /// The object that the class's static method "Instance" gives.
    JavaRef InstanceOf(const std::string& className) {
        return JavaCast<JavaRef>(InvokeStatic(className, "Instance", {}), "the instance of " + className);
    }
};

}  // namespace Platform
