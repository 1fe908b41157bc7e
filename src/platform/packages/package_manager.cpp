/*
 * Holds the run's asset packages in a single engine service. Initialize creates that service and
 * CreatePackage adds to it, while FindPackage only looks and creates nothing. CheckPackageKey uses
 * none of this: it builds a PublicKey from the settings to see whether that throws, and drops it.
 */
#include "platform/packages/package_manager.h"

#include <fmt/core.h>

#include "platform/engine/services.h"
#include "platform/net/http_client.h"
#include "platform/packages/file_names.h"
#include "platform/packages/keys.h"

namespace Platform {

PackageManager& PackageManager::Initialize() {
    // The packages' requests go through the engine's client, which therefore has to end after them.
    GetHttpClient();
    return GetServices().GetOrCreate<PackageManager>();
}

AssetPackage* PackageManager::FindPackage(std::string_view name) {
    const auto* const manager = GetServices().Find<PackageManager>();
    if (!manager) return nullptr;
    const auto found = manager->m_packages.find(name);
    return found == manager->m_packages.end() ? nullptr : found->second.get();
}

AssetPackage& PackageManager::CreatePackage(const std::string& name) {
    CheckPlainName("package name", name);
    if (m_packages.contains(name)) throw PackageError(fmt::format("there already is a package {}", name));
    // The map holds pointers, so the reference returned stays good as more packages are added.
    return *m_packages.emplace(name, std::unique_ptr<AssetPackage>(new AssetPackage(name))).first->second;
}

void CheckPackageKey(const Settings& settings) {
    try {
        const PublicKey key(settings.packageKey);
    } catch (const PackageError& error) {
        // An empty key is called missing, since the parser would say only that it is not in PEM
        // form.
        throw PackageError(fmt::format(
            R"("packageKey" in settings.json is {}; set it to the text of the public.pem from "orvi-pack keygen")",
            settings.packageKey.empty() ? "missing" : error.what()));
    }
}

}  // namespace Platform
