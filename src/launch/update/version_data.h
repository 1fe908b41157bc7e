// The runtime version file, which the game code writes and the launcher only reads on its behalf.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json_fwd.h"

namespace Patch {

struct VersionData {
    std::string version = "0";
    std::string clientGit = "0";
    std::string onlineGit = "0";
    std::string device = "0";
    std::string time = "0";
    std::string luaZipMd5 = "0";
    std::string brokenInfo;
    std::vector<std::string> downloadedDirect;
};

void ReadJson(const Platform::Json& json, VersionData& out);

}  // namespace Patch
