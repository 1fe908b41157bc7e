/*
 * Turns the bytes of a loaded asset into a template or keeps them as they are, builds objects from
 * templates, and lets everything go on release.
 */
#include "platform/packages/asset_handle.h"

#include "platform/engine/scene.h"
#include "platform/packages/package_source.h"

namespace Platform {

SceneObject& AssetHandle::Instantiate() const {
    if (AsTemplate()) return GetScene().Instantiate(*AsTemplate());
    throw PackageError(HasAsset() ? m_info->path + " is not a template" : "the handle holds no asset");
}

void AssetHandle::Release() {
    Fail("the handle was released");
    m_asset = {};
    // Points into the manifest, so it is cleared before the manifest is let go.
    m_info = nullptr;
    m_manifest.reset();
    m_source.reset();
}

void AssetHandle::Hold(Bytes content) {
    if (m_info->type == AssetType::Template) {
        // Captures the source and the manifest, not the handle, so the reader does not depend on
        // the handle's fields.
        const auto readAsset = [source = m_source, manifest = m_manifest](const std::string& location) {
            return source->ReadContent(manifest->Locate(location, AssetType::Text), {});
        };
        m_asset = Template(m_info->path, AsText(content), readAsset);
    } else {
        m_asset = std::move(content);
    }
}

}  // namespace Platform
