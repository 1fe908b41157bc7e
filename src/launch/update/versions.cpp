#include "launch/update/versions.h"

#include "launch/update/patch_update_mgr.h"

namespace Patch::PatchUtil {

std::string GetBigVersion() {
    return PatchUpdateMgr::GetBigVersion();
}

std::string GetBigVersionNumber() {
    return std::to_string(PatchUpdateMgr::VersionToNumber(GetBigVersion()));
}

std::string GetVersion() {
    return PatchUpdateMgr::GetVersion().version;
}

std::string GetLuaMd5Short() {
    const std::string digest = PatchUpdateMgr::GetVersion().luaZipMd5;
    return digest.size() > 6 ? digest.substr(6) : "0";
}

}  // namespace Patch::PatchUtil
