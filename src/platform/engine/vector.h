// Plain geometric values. In JSON, a vector is a list of its numbers.
#pragma once

#include "platform/core/json_fwd.h"

namespace Platform {

struct Vector2 {
    float x = 0, y = 0;

    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    bool operator==(const Vector3&) const = default;
    Vector3 operator*(float factor) const { return {x * factor, y * factor, z * factor}; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

void ReadJson(const Json& value, Vector2& out);
void ReadJson(const Json& value, Vector3& out);

}  // namespace Platform
