// The folder that a package is made from. Any thread.
//
// Each file in it is an asset: a template if its name ends in ".json", else a text asset. Names that start
// with "." are left out, and so is "tags.json" at the top, which gives each tag the paths that carry it.
// In a path pattern, "*" also stands for "/".
//
//     { "dll": ["Assemblies/*"], "Inner": ["Movies/intro.mp4", "*.bank"] }
#pragma once

#include <filesystem>
#include <vector>

#include "platform/packages/manifest.h"

namespace Platform {

/// The assets, sorted by path. Throws when something cannot be read.
std::vector<AssetInfo> DescribeSourceFolder(const std::filesystem::path& folder);

}  // namespace Platform
