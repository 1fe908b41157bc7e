#include "platform/device/properties.h"

#include <cmath>

#include "platform/core/json.h"

namespace Platform {

Json ToJson(const PropertyValue& value) {
    // By way of its shortest text, or 0.1 would be widened to 0.10000000149.
    if (const auto* const single = std::get_if<float>(&value); single && std::isfinite(*single)) {
        return ParseJson(fmt::format("{}", *single)).get<double>();
    }
    return std::visit([](const auto& held) { return Json(held); }, value);
}

Json ToJsonObject(const Properties& properties) {
    Json object = Json::object();
    for (const auto& [key, value] : properties) object[key] = ToJson(value);
    return object;
}

Json ToJsonObject(const TextPairs& pairs) {
    return ToJsonObject(Properties(pairs.begin(), pairs.end()));
}

}  // namespace Platform
