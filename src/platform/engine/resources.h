// The files shipped in the application's "resources" folder. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/template.h"

namespace Platform::Resources {

/// The text of "<name>.json"; nothing when there is no such file.
std::optional<std::string> LoadText(const std::string& name);

/// The template or scene "<name>.json"; nothing when there is no such file. The files that it names are
/// looked for in the resources folder. Throws `TemplateError` when it is not JSON.
std::optional<Template> LoadTemplate(const std::string& name);

}  // namespace Platform::Resources
