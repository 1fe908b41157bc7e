/*
 * Turns the use of an absent handle into a `std::logic_error` that names its type.
 */
#include "platform/engine/handle.h"

#include <stdexcept>

#include "platform/core/text.h"

namespace Platform {

void ThrowAbsentObject(const std::type_info& handleType) {
    throw std::logic_error(TypeName(handleType) + " refers to nothing: the object is missing or destroyed");
}

}  // namespace Platform
