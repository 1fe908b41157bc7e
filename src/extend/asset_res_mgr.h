// The component through which the launcher and the game code use the asset packages: it makes objects from
// templates, frees a template some seconds after its last object has gone, and hands out the bytes of code.
// Failures are logged and give nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extend/ref_count_obj.h"
#include "extend/yield_arg.h"
#include "platform/engine/scene_object.h"
#include "platform/net/web_request.h"
#include "platform/packages/asset_handle.h"

namespace Platform {
class AssetPackage;
}

namespace AssetRes {

class IUnloadAsset {
public:
    virtual ~IUnloadAsset() = default;

    virtual void UnloadResource(const std::string& resName) = 0;
};

/// It looks its packages up once, so add it after they have been created.
class AssetResMgr final : public Platform::Component, public IUnloadAsset {
public:
    using IRefCountObj = AssetRes::IRefCountObj;
    template <typename T>
    using RefCountObj = AssetRes::RefCountObj<T>;

    class AssetHolder final : public RefCountObj<std::shared_ptr<Platform::AssetHandle>> {
    public:
        using AssetRes::RefCountObj<std::shared_ptr<Platform::AssetHandle>>::RefCountObj;

        bool IsValid() const { return obj && obj->IsValid() && obj->HasAsset(); }

    protected:
        void OnDestroy() override;
    };

    /// On every instance; gives its reference back.
    class OnSceneObjectDestroy final : public Platform::Component {
    public:
        std::string resName;
        Platform::Handle<AssetResMgr> rm;

    protected:
        void OnDestroy() override;
    };

    static constexpr const char* ASSET_PACKAGE = "DefaultPackage";
    static constexpr const char* SCRIPTS_PACKAGE = "ScriptsPackage";
    static constexpr const char* RAW_PACKAGE = "RawPackage";
    /// For the game code; it changes nothing here.
    static inline bool ResBundleMode = true;

    /// A top-level object named after the template's file. A name that failed to load is not tried again
    /// before `ReleaseUnusedAssets`.
    Platform::Handle<Platform::SceneObject> Instantiate(const std::string& resName);
    /// The placement stays the template's: `position` and `rotation` are not applied.
    Platform::Handle<Platform::SceneObject> Instantiate(const std::string& resName,
                                                        Platform::Vector3 position,
                                                        Platform::Quaternion rotation);
    /// The name is `yarg->fn()`. The result is a `Handle<SceneObject>`, or after a failure the
    /// `shared_ptr<AssetHolder>`. Start it on this component, or on one that does not outlive it. Without
    /// a `yarg` the routine fails with `std::invalid_argument`, as does `LoadAssembly`'s.
    Platform::Routine Instantiate(std::shared_ptr<YieldArg> yarg);

    void UnloadResource(const std::string& resName) override;
    void DecResourceRefCount(const std::string& resName, std::int32_t count);
    /// Forgets, at once, the failed loads, the templates that no object uses and the held assemblies, so
    /// that the next request reads the packages afresh. For another try after a repair or an update.
    void ReleaseUnusedAssets();

    /// Asset paths in the default and in the scripts package; nothing for an empty tag.
    std::optional<std::vector<std::string>> GetAssetInfosByTag(const std::string& tag) const;
    std::optional<std::vector<std::string>> GetDllInfoByTag(const std::string& tag) const;

    /// The verified bytes of a text asset of the scripts package. Unless `release`, its handle stays held.
    std::optional<Platform::Bytes> LoadAssembly(const std::string& location, bool release);
    /// The location is `yarg->fn()`; the result is `Platform::Bytes`. The handle stays held.
    Platform::Routine LoadAssembly(std::shared_ptr<YieldArg> yarg);

    /// Always empty. `AssetPackage::Version` has the real ones.
    std::string GetDefaultPackageVersion() const { return {}; }
    std::string GetScriptsPackageVersion() const { return {}; }

    /// Clears the default and the scripts package's cache. `callback` runs whatever the outcome.
    void ClearAllCacheFilesAsync(std::function<void()> callback);

    using ResultCallback = std::function<void(const Platform::WebRequest& request)>;
    using TimeOutCallback = std::function<void(const std::string& url)>;
    /// `onResult` gets the finished request, failed or not, unless 15 seconds of game time pass first.
    void Get(std::string url, ResultCallback onResult, TimeOutCallback onTimeOut);

protected:
    void Awake() override;
    void Update() override { RemoveCacheBundles(); }

private:
    static constexpr float TIME_OUT = 15;

    Platform::AssetPackage& TemplatePackage() const;
    std::shared_ptr<AssetHolder> FindHolder(const std::string& resName) const;
    std::shared_ptr<AssetHolder> AddHolder(const std::string& resName,
                                           std::shared_ptr<Platform::AssetHandle> handle);
    std::shared_ptr<AssetHolder> GetAssetHolder(const std::string& resName, Platform::AssetType type);
    Platform::Routine GetAssetHolder(std::shared_ptr<YieldArg> yarg, Platform::AssetType type);
    Platform::Handle<Platform::SceneObject> InstantiateAsset(const std::string& resName);
    void AddResourceRefCount(const std::string& resName);
    void RemoveCacheBundles();
    void ReleaseHolders(const std::function<bool(const AssetHolder&)>& isDue);

    bool CanLoadAssembly(const std::string& location) const;
    std::optional<Platform::Bytes> TakeAssembly(const std::string& location,
                                                std::shared_ptr<Platform::AssetHandle> handle, bool release);
    Platform::Routine ClearCaches(std::function<void()> callback);
    static Platform::Routine AwaitGet(std::string url, ResultCallback onResult, TimeOutCallback onTimeOut);

    float cleanupCachedBundleLastTime = 0;
    std::vector<std::string> releaseList;
    std::map<std::string, std::shared_ptr<AssetHolder>> assetHolderDic;
    std::map<std::string, std::shared_ptr<Platform::AssetHandle>> m_heldAssemblies;
    Platform::AssetPackage* _package = nullptr;
    Platform::AssetPackage* _scriptsPackage = nullptr;
    Platform::AssetPackage* _rawPackage = nullptr;
};

}  // namespace AssetRes
