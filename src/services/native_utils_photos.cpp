// Saving a picture to the photo album.
#include <filesystem>
#include <stdexcept>

#include "platform/core/file.h"
#include "platform/device/java_bridge.h"
#include "platform/device/java_classes.h"
#include "platform/device/permissions.h"
#include "platform/device/shared_storage.h"
#include "platform/engine/application.h"
#include "platform/engine/services.h"
#include "platform/ui/picture.h"
#include "services/native_utils.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace Patch::NativeUtils {
namespace {

constexpr const char* storagePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

fs::path SharedStorageRoot() {
    if (const auto* const storage = GetServices().Find<SharedStorage>()) return storage->root;

    const std::string dataPath = GetApplication().persistentDataPath;
    const std::size_t end = dataPath.find("Android");
    if (end == std::string::npos) throw std::runtime_error("there is no photo album beside " + dataPath);
    return dataPath.substr(0, end);
}

void CheckFileName(const std::string& name) {
    const bool hasSeparator = name.find('/') != std::string::npos || name.find('\0') != std::string::npos;
    if (name.empty() || name == "." || name == ".." || hasSeparator) {
        throw std::invalid_argument("a photo's name must be a plain file name");
    }
}

}  // namespace

void SavePhotosAlbum(const Picture& texture, const std::string& name) {
    SavePhotosAlbumAndroid(texture, name);
}

void SavePhotosAlbumAndroid(const Picture& texture, const std::string& name) {
    CheckFileName(name);
    auto& permissions = GetServices().Get<Permissions>();
    if (!permissions.IsGranted(storagePermission)) {
        permissions.Request(storagePermission, [](Permissions::Answer) {});
        return;
    }

    const fs::path file = SharedStorageRoot() / "DCIM/Camera" / name;
    fs::create_directories(file.parent_path());
    WriteFileAtomically(file, texture.EncodePng());

    // The gallery lists only what the scanner has seen.
    auto& java = GetServices().Get<JavaBridge>();
    const std::vector<std::string> paths{file.string()};
    java.InvokeStatic(JavaClass::mediaScanner, "scanFile",
                      {java.CurrentActivity(), paths, JavaNull(), JavaNull()});
}

}  // namespace Patch::NativeUtils
