#include "platform/engine/vector.h"

#include "platform/core/json.h"

namespace Platform {
namespace {

std::vector<float> ReadNumbers(const Json& value, std::size_t count) {
    std::vector<float> numbers;
    ReadJson(value, numbers);
    if (numbers.size() != count) throw JsonError(fmt::format("expected {} numbers", count));
    return numbers;
}

}  // namespace

void ReadJson(const Json& value, Vector2& out) {
    const auto numbers = ReadNumbers(value, 2);
    out = {numbers[0], numbers[1]};
}

void ReadJson(const Json& value, Vector3& out) {
    const auto numbers = ReadNumbers(value, 3);
    out = {numbers[0], numbers[1], numbers[2]};
}

}  // namespace Platform
