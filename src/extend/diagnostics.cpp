#include "extend/diagnostics.h"

#include "platform/engine/time.h"

using namespace Platform;

namespace GlobalUtils {
namespace {

float mBeginTime = 0;

}  // namespace

std::string GetTransformFullPath(Handle<SceneObject> trans) {
    if (!trans) return {};
    std::string path = trans->name;
    while ((trans = trans->Parent())) path.insert(0, trans->name + '/');
    return path;
}

void LogTimeStampInfo(std::string_view /*message*/, bool begin) {
    if (begin) mBeginTime = static_cast<float>(GetTime().RealTime());
}

}  // namespace GlobalUtils
