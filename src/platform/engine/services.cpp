#include "platform/engine/services.h"

#include <stdexcept>

#include "platform/core/text.h"

namespace Platform {

void* Services::Find(const std::type_info& type) const {
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->first == type) return entry->second.get();
    }
    return nullptr;
}

void Services::ThrowMissing(const std::type_info& type) {
    throw std::logic_error("the service " + TypeName(type) + " is not available");
}

void Services::Clear() {
    while (!m_entries.empty()) {
        // Off the list before it ends, because its destructor may look for the others.
        const auto service = std::move(m_entries.back().second);
        m_entries.pop_back();
    }
}

}  // namespace Platform
