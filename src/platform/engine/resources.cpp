/*
 * Reads files below the `resources` folder of the application's data. Text, templates and the
 * files that a template asks for all go through `LoadFile` and its path check.
 */
#include "platform/engine/resources.h"

#include <algorithm>

#include "platform/core/file.h"
#include "platform/engine/application.h"

namespace Platform::Resources {
namespace {

std::optional<Bytes> LoadFile(const std::string& name) {
    const std::filesystem::path relative(name);
    // Joining an absolute path would replace the folder, and a `..` element could climb out of it.
    // Whole elements are compared, so `a..b` passes and `a/../b` does not.
    if (relative.is_absolute() || std::count(relative.begin(), relative.end(), "..") > 0) return std::nullopt;
    const auto path = GetApplication().dataPath / "resources" / relative;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
    return ReadFileBytes(path);
}

}  // namespace

std::optional<std::string> LoadText(const std::string& name) {
    const auto content = LoadFile(name + ".json");
    if (!content) return std::nullopt;
    return std::string(AsText(*content));
}

std::optional<Template> LoadTemplate(const std::string& name) {
    const auto text = LoadText(name);
    if (!text) return std::nullopt;
    return Template(name + ".json", *text, &LoadFile);
}

}  // namespace Platform::Resources
