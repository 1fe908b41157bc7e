// The base of records that can be observed. Main thread only.
#pragma once

#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/event.h"

namespace Patch {

class DataObj {
public:
    using DataObjPropertyChangedEventHandler = Platform::Event<DataObj&, std::string_view>::Handler;

    /// Raised with the property's name, inside the setter, only when the value changed. A handler that sets
    /// another property starts a nested notification, so later handlers can hear changes out of order:
    /// read the record rather than assume what it holds.
    Platform::Event<DataObj&, std::string_view> NotGCPropertyChanged;

    void ClearAllEvent() { NotGCPropertyChanged.Clear(); }

protected:
    /// Whether the value changed.
    template <typename T>
    bool SetProperty(T& field, T value, std::string_view propertyName) {
        if (field == value) return false;
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(field) && std::isnan(value)) return false;
        }
        field = std::move(value);
        NotGCPropertyChanged(*this, propertyName);
        return true;
    }
};

}  // namespace Patch
