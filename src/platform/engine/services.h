// Long-lived objects of the layers above the engine, found by type. Main thread only.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace Platform {

/// They end after the scene, the newest first, so a service may use those that were there before it.
class Services {
public:
    /// Makes `service` the one found as `Interface`, from now on.
    template <typename Interface>
    Interface& Provide(std::shared_ptr<std::type_identity_t<Interface>> service) {
        Interface& provided = *service;
        m_entries.emplace_back(typeid(Interface), std::move(service));
        return provided;
    }

    /// Null when none was provided.
    template <typename Interface>
    Interface* Find() const {
        return static_cast<Interface*>(Find(typeid(Interface)));
    }

    /// Throws `std::logic_error` when none was provided.
    template <typename Interface>
    Interface& Get() const {
        if (auto* const service = Find<Interface>()) return *service;
        ThrowMissing(typeid(Interface));
    }

    /// For a service that needs no arguments: it is made on first use.
    template <typename T>
    T& GetOrCreate() {
        auto* const service = Find<T>();
        return service ? *service : Provide<T>(std::make_shared<T>());
    }

private:
    friend class Engine;

    void* Find(const std::type_info& type) const;
    [[noreturn]] static void ThrowMissing(const std::type_info& type);
    void Clear();

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_entries;
};

Services& GetServices();

}  // namespace Platform
