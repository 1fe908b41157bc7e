// Weak references to what the scene owns. Main thread only, though any thread may carry a copy.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Platform {

/// The base of scene objects and components: what a `Handle` can refer to.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

protected:
    Object() = default;

private:
    template <typename T>
    friend class Handle;

    std::shared_ptr<const void> m_life = std::make_shared<char>();
};

[[noreturn]] void ThrowAbsentObject(const std::type_info& handleType);

/// Tests false when it is empty or its object has been destroyed. Using it then throws
/// `std::logic_error`, so a stale reference is an error with a message and never a crash.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : m_object(object) {
        if (object) m_life = static_cast<const Object*>(object)->m_life;
    }
    template <typename Derived, typename = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
    Handle(const Handle<Derived>& other) : Handle(other.Get()) {}

    /// Null when absent. The pointer is good until the end of the frame.
    T* Get() const { return m_life.expired() ? nullptr : m_object; }

    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!*this) ThrowAbsentObject(typeid(Handle));
        return *m_object;
    }

    friend bool operator==(const Handle& left, const Handle& right) { return left.Get() == right.Get(); }

private:
    T* m_object = nullptr;
    std::weak_ptr<const void> m_life;
};

template <typename T>
std::vector<Handle<T>> ToHandles(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<Handle<T>> handles;
    handles.reserve(owned.size());
    for (const auto& object : owned) handles.emplace_back(object.get());
    return handles;
}

}  // namespace Platform
