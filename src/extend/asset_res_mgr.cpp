// Templates and their reference counts. The rest of the class is in asset_res_mgr_files.cpp.
#include "extend/asset_res_mgr.h"

#include <stdexcept>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/packages/package_manager.h"

using namespace Platform;

namespace AssetRes {
namespace {

constexpr float sweepInterval = 5;
constexpr float releaseDelay = 10;

}  // namespace

void AssetResMgr::AssetHolder::OnDestroy() {
    if (const auto handle = std::exchange(obj, nullptr)) handle->Release();
}

void AssetResMgr::OnSceneObjectDestroy::OnDestroy() {
    if (rm) rm->UnloadResource(resName);
}

void AssetResMgr::Awake() {
    _package = PackageManager::FindPackage(ASSET_PACKAGE);
    _scriptsPackage = PackageManager::FindPackage(SCRIPTS_PACKAGE);
    _rawPackage = PackageManager::FindPackage(RAW_PACKAGE);
}

Handle<SceneObject> AssetResMgr::Instantiate(const std::string& resName) {
    return InstantiateAsset(resName);
}

Handle<SceneObject> AssetResMgr::Instantiate(const std::string& resName, Vector3 /*position*/,
                                             Quaternion /*rotation*/) {
    return InstantiateAsset(resName);
}

Routine AssetResMgr::Instantiate(std::shared_ptr<YieldArg> yarg) {
    if (!yarg) throw std::invalid_argument("Instantiate needs a YieldArg");
    const std::string resName = yarg->fn().value_or("");
    co_await GetAssetHolder(yarg, AssetType::Template);
    yarg->isDone = true;
    const auto holder = yarg->resultTo<std::shared_ptr<AssetHolder>>();
    if (!holder || !(*holder)->IsValid()) co_return;
    yarg->progress = yarg->maxProgress = 1;
    if (const auto instance = InstantiateAsset(resName)) yarg->setResult(instance);
}

Handle<SceneObject> AssetResMgr::InstantiateAsset(const std::string& resName) {
    if (resName.empty()) {
        Log::Info("Instantiate resName == nil");
        return nullptr;
    }
    try {
        const auto holder = GetAssetHolder(resName, AssetType::Template);
        if (!holder->IsValid()) return nullptr;
        SceneObject& instance = holder->obj->Instantiate();
        instance.name = FileNameWithoutExtension(resName);
        auto& notice = instance.AddComponent<OnSceneObjectDestroy>();
        AddResourceRefCount(resName);
        notice.resName = resName;
        notice.rm = this;
        return &instance;
    } catch (const std::exception& error) {
        Log::Error("Instantiate error:{}\n{}", resName, error.what());
        return nullptr;
    }
}

std::shared_ptr<AssetResMgr::AssetHolder> AssetResMgr::GetAssetHolder(const std::string& resName,
                                                                      AssetType type) {
    if (auto holder = FindHolder(resName)) return holder;
    return AddHolder(resName, TemplatePackage().LoadAsset(resName, type));
}

Routine AssetResMgr::GetAssetHolder(std::shared_ptr<YieldArg> yarg, AssetType type) {
    if (!yarg) throw std::invalid_argument("GetAssetHolder needs a YieldArg");
    const std::string resName = yarg->fn().value_or("");
    auto holder = FindHolder(resName);
    if (!holder) {
        const Handle<AssetResMgr> self = this;
        const auto handle = TemplatePackage().LoadAssetAsync(resName, type);
        co_await handle;
        holder = self->FindHolder(resName);  // throws if the routine has outlived this component
        if (holder) {
            handle->Release();
        } else {
            holder = AddHolder(resName, handle);
        }
    }
    yarg->setResult(holder);
}

AssetPackage& AssetResMgr::TemplatePackage() const {
    if (!_package) throw PackageError(fmt::format("there is no package {}", ASSET_PACKAGE));
    return *_package;
}

std::shared_ptr<AssetResMgr::AssetHolder> AssetResMgr::FindHolder(const std::string& resName) const {
    const auto found = assetHolderDic.find(resName);
    return found == assetHolderDic.end() ? nullptr : found->second;
}

std::shared_ptr<AssetResMgr::AssetHolder> AssetResMgr::AddHolder(const std::string& resName,
                                                                 std::shared_ptr<AssetHandle> handle) {
    if (!handle->HasAsset()) {
        if (handle->IsValid()) Log::Error("[{}] handle.AssetObject == null", resName);
        Log::Error("[{}] error {}", resName, handle->Error());
    }
    return assetHolderDic[resName] = std::make_shared<AssetHolder>(std::move(handle));
}

void AssetResMgr::AddResourceRefCount(const std::string& resName) {
    if (const auto holder = FindHolder(resName)) holder->AddRef();
}

void AssetResMgr::UnloadResource(const std::string& resName) {
    if (resName.empty()) {
        Log::Error("you try to unload a resource no name!(name is empty!");
    } else if (const auto holder = FindHolder(resName)) {
        holder->DecRef();
    }
}

void AssetResMgr::DecResourceRefCount(const std::string& resName, std::int32_t count) {
    const auto holder = FindHolder(resName);
    if (!holder) {
        Log::Error("DecResourceRefCount name[{}] count[{}] error!!!", resName, count);
    } else if (holder->DecRefByCount(count)) {
        assetHolderDic.erase(resName);
    }
}

void AssetResMgr::ReleaseUnusedAssets() {
    ReleaseHolders([](const AssetHolder&) { return true; });
    m_heldAssemblies.clear();
}

// The stamp is game time and `now` is real time, so a paused game still frees what it has let go of.
void AssetResMgr::RemoveCacheBundles() {
    const auto now = static_cast<float>(GetTime().RealTime());
    if (now <= cleanupCachedBundleLastTime + sweepInterval) return;
    cleanupCachedBundleLastTime = now;
    ReleaseHolders([now](const AssetHolder& holder) {
        return holder.LastReleaseTime() >= 0 && now >= holder.LastReleaseTime() + releaseDelay;
    });
}

void AssetResMgr::ReleaseHolders(const std::function<bool(const AssetHolder&)>& isDue) {
    for (const auto& [name, holder] : assetHolderDic) {
        if (holder->RefCont() > 0 || !isDue(*holder)) continue;
        holder->ForceDestroy();
        releaseList.push_back(name);
    }
    for (const std::string& name : releaseList) assetHolderDic.erase(name);
    releaseList.clear();
}

}  // namespace AssetRes
