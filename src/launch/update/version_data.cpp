#include "launch/update/version_data.h"

#include "platform/core/json.h"

using namespace Platform;

namespace Patch {

void ReadJson(const Json& json, VersionData& out) {
    ReadField(json, "version", out.version);
    ReadField(json, "clientGit", out.clientGit);
    ReadField(json, "onlineGit", out.onlineGit);
    ReadField(json, "device", out.device);
    ReadField(json, "time", out.time);
    ReadField(json, "luaZipMd5", out.luaZipMd5);
    ReadField(json, "brokenInfo", out.brokenInfo);
    ReadField(json, "downloadedDirect", out.downloadedDirect);
}

}  // namespace Patch
