// A load of one asset, and then the asset itself until it is released. Main thread only.
#pragma once

#include <memory>
#include <variant>

#include "platform/core/bytes.h"
#include "platform/engine/operation.h"
#include "platform/engine/template.h"
#include "platform/packages/manifest.h"

namespace Platform {

class PackageSource;

/// Made by `AssetPackage`. Letting go of it releases it. `Error` says why it holds no asset.
class AssetHandle final : public Operation {
public:
    /// False when the location named no asset, and after `Release`.
    bool IsValid() const { return m_info != nullptr; }
    bool HasAsset() const { return AsTemplate() || AsTextAsset(); }
    /// Null unless it holds that kind of asset.
    const Template* AsTemplate() const { return std::get_if<Template>(&m_asset); }
    const Bytes* AsTextAsset() const { return std::get_if<Bytes>(&m_asset); }

    /// A new top-level object. Throws unless it holds a template that can be built.
    SceneObject& Instantiate() const;

    /// Frees the asset, or gives up waiting for it. Objects that were made from it stay.
    void Release();

private:
    friend class AssetPackage;

    void Hold(Bytes content);

    std::shared_ptr<PackageSource> m_source;
    std::shared_ptr<const Manifest> m_manifest;
    const AssetInfo* m_info = nullptr;
    std::variant<std::monostate, Template, Bytes> m_asset;
};

}  // namespace Platform
