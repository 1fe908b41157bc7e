// The asset packages of a run, by name. Main thread only. docs/packages.md describes the whole scheme.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/settings.h"
#include "platform/packages/asset_package.h"

namespace Platform {

class PackageManager {
public:
    /// Makes the manager on the first call, and gives the same one afterwards. It ends with the engine.
    static PackageManager& Initialize();
    /// Null when there is no such package, also before `Initialize`.
    static AssetPackage* FindPackage(std::string_view name);

    /// The package lives as long as the engine. Throws when the name is taken or unfit for a file name.
    AssetPackage& CreatePackage(const std::string& name);

    /// Null until one is set.
    AssetPackage* DefaultPackage() const { return m_default; }
    void SetDefaultPackage(AssetPackage& package) { m_default = &package; }

    /// The work itself is done on other threads. This bounds the time for which a downloader's callbacks
    /// may hold up one frame; those left over come in the next.
    std::chrono::milliseconds TimeBudget() const { return m_timeBudget; }
    void SetTimeBudget(std::chrono::milliseconds budget) { m_timeBudget = budget; }

private:
    std::map<std::string, std::unique_ptr<AssetPackage>, std::less<>> m_packages;
    AssetPackage* m_default = nullptr;
    std::chrono::milliseconds m_timeBudget{120};
};

/// For the start of a program; needs no engine. Throws, with one line that says what to mend, unless the
/// settings hold a usable package key.
void CheckPackageKey(const Settings& settings);

}  // namespace Platform
