// Object templates and scene files. Main thread only.
//
//     { "name": "Shop", "active": true, "layer": "UI", "position": [0, 0, 0], "scale": [1, 1, 1],
//       "components": [{ "type": "Shop", "enabled": true, "title": "titleTxt" }],
//       "children": [{ "name": "titleTxt" }] }
//
// Only "name" and "type" are required. A component's other members are its fields (`TemplateFields`). A
// field refers to an object by name, or by its "id" where names repeat. A scene file is
// { "objects": [...] }.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/core/json_fwd.h"

namespace Platform {

class SceneObject;

/// Its message names the file and the field.
struct TemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Template {
public:
    /// Gives a file that a template names, such as a picture, from where the template itself came.
    using AssetReader = std::function<std::optional<Bytes>(const std::string& path)>;

    /// Throws `TemplateError` unless `text` is JSON. The rest is checked when objects are made from it.
    Template(std::string fileName, std::string_view text, AssetReader readAsset = {});

private:
    friend class Scene;

    enum class Kind { Object, Scene };
    class Builder;

    /// The top-level objects, bound but in no scene and not yet awake.
    std::vector<std::unique_ptr<SceneObject>> Build(Kind kind) const;

    std::string m_fileName;
    std::shared_ptr<const Json> m_document;
    AssetReader m_readAsset;
};

}  // namespace Platform
