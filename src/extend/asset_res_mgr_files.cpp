// The part of `AssetResMgr` that deals in bytes: tags, assemblies, caches and the plain GET.
#include <stdexcept>
#include <utility>

#include "extend/asset_res_mgr.h"
#include "platform/core/log.h"
#include "platform/packages/asset_package.h"

using namespace Platform;

namespace AssetRes {
namespace {

std::optional<std::vector<std::string>> PathsByTag(const AssetPackage* package, const std::string& tag) {
    if (tag.empty() || !package) return std::nullopt;
    std::vector<std::string> paths;
    for (AssetInfo& asset : package->GetAssetInfos(tag)) paths.push_back(std::move(asset.path));
    return paths;
}

}  // namespace

std::optional<std::vector<std::string>> AssetResMgr::GetAssetInfosByTag(const std::string& tag) const {
    return PathsByTag(_package, tag);
}

std::optional<std::vector<std::string>> AssetResMgr::GetDllInfoByTag(const std::string& tag) const {
    if (!tag.empty() && !_scriptsPackage) Log::Error("GetDllInfoByTag _scriptsPackage == null");
    return PathsByTag(_scriptsPackage, tag);
}

std::optional<Bytes> AssetResMgr::LoadAssembly(const std::string& location, bool release) {
    if (!CanLoadAssembly(location)) return std::nullopt;
    return TakeAssembly(location, _scriptsPackage->LoadAsset(location, AssetType::Text), release);
}

Routine AssetResMgr::LoadAssembly(std::shared_ptr<YieldArg> yarg) {
    if (!yarg) throw std::invalid_argument("LoadAssembly needs a YieldArg");
    const std::string location = yarg->fn().value_or("");
    if (!CanLoadAssembly(location)) co_return;
    const Handle<AssetResMgr> self = this;
    const auto handle = _scriptsPackage->LoadAssetAsync(location, AssetType::Text);
    co_await handle;
    if (auto bytes = self->TakeAssembly(location, handle, false)) yarg->setResult(std::move(*bytes));
}

bool AssetResMgr::CanLoadAssembly(const std::string& location) const {
    if (location.empty()) {
        Log::Error("LoadAssembly location is null");
        return false;
    }
    if (!_scriptsPackage) Log::Error("LoadAssembly [{}] error", location);
    return _scriptsPackage != nullptr;
}

std::optional<Bytes> AssetResMgr::TakeAssembly(const std::string& location,
                                               std::shared_ptr<AssetHandle> handle, bool release) {
    if (!handle->HasAsset()) {
        Log::Error("LoadAssembly [{}] error[{}] op.AssetObject == null", location, handle->Error());
        return std::nullopt;
    }
    if (!handle->AsTextAsset()) {
        Log::Error("LoadAssembly [{}] error op.AssetObject is Not TextAsset", location);
        return std::nullopt;
    }
    if (!release) m_heldAssemblies[location] = handle;
    return *handle->AsTextAsset();
}

void AssetResMgr::ClearAllCacheFilesAsync(std::function<void()> callback) {
    StartRoutine(ClearCaches(std::move(callback)));
}

Routine AssetResMgr::ClearCaches(std::function<void()> callback) {
    if (_package) co_await _package->ClearCache();
    if (_scriptsPackage) co_await _scriptsPackage->ClearCache();
    if (callback) callback();
}

void AssetResMgr::Get(std::string url, ResultCallback onResult, TimeOutCallback onTimeOut) {
    StartRoutine(AwaitGet(std::move(url), std::move(onResult), std::move(onTimeOut)));
}

Routine AssetResMgr::AwaitGet(std::string url, ResultCallback onResult, TimeOutCallback onTimeOut) {
    const double deadline = GetTime().GameTime() + TIME_OUT;
    const auto request = WebRequest::Send({.url = url});
    while (!request->IsDone() && GetTime().GameTime() < deadline) co_await NextFrame();
    if (request->IsDone()) {
        if (onResult) onResult(*request);
    } else if (onTimeOut) {
        onTimeOut(url);
    }
}

}  // namespace AssetRes
