#include "platform/device/desktop/machine.h"

#include <filesystem>
#include <fstream>

#include "platform/core/digest.h"
#include "platform/core/environment.h"
#include "platform/core/folder.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace Platform::Machine {
namespace {

std::string FirstLine(const fs::path& file) {
    std::string line;
    std::getline(std::ifstream(file), line);
    return line;
}

}  // namespace

bool IsWifiOn() {
    std::error_code ignored;
    for (const fs::path& link : FolderEntries("/sys/class/net")) {
        if (fs::exists(link / "wireless", ignored) && FirstLine(link / "operstate") == "up") return true;
    }
    return false;
}

std::string Id() {
    // The system's own id is confidential, so only a digest of it leaves here.
    const std::string id = FirstLine("/etc/machine-id");
    return id.empty() ? id : Sha256Hex(AsBytes("orvi device " + id)).substr(0, 32);
}

std::vector<std::string> InstalledApplications() {
    const std::string folders =
        EnvironmentVariable("XDG_DATA_HOME", EnvironmentVariable("HOME") + "/.local/share") + ':' +
        EnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::vector<std::string> ids;
    for (const std::string_view folder : Split(folders, ':')) {
        for (const fs::path& file : FolderEntries(fs::path(folder) / "applications")) {
            if (file.extension() == ".desktop") ids.push_back(file.stem());
        }
    }
    return ids;
}

}  // namespace Platform::Machine
