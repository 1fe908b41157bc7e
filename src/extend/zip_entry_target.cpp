/*
 * Turns an entry's name into a folder and a file name, first purely as text, then against the real
 * disk. The text check catches "..", and the disk check catches links, which no text can show.
 */
#include "extend/zip_entry_target.h"

#include <fmt/core.h>

#include <stdexcept>

#include "extend/file_support.h"
#include "platform/core/text.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace GlobalUtils::Detail {
namespace {

[[noreturn]] void Refuse(std::string_view path) {
    throw std::runtime_error(fmt::format("\"{}\" would leave the destination folder", path));
}

bool LeadsUp(const fs::path& normalRelative) {
    return !normalRelative.empty() && *normalRelative.begin() == "..";
}

// "Pkg/ui" gives "ui", and "Pkg" gives nothing. Leading slashes are skipped as well, so the result
// never starts with one, which would make `root / folder` drop the root.
fs::path WithoutFirstLevel(std::string_view folder) {
    const std::size_t rest = folder.find_first_not_of('/', folder.find('/'));
    return rest == std::string_view::npos ? "" : folder.substr(rest);
}

}  // namespace

ZipEntryTarget TargetOfZipEntry(std::string_view entryName) {
    const std::string name = WithForwardSlashes(entryName);
    const std::size_t slash = name.rfind('/');
    // "Pkg/ResourceBundle/ui/a.bundle" has the folder "Pkg/ResourceBundle/ui", which shrinks to
    // "Pkg/ui" and then "ui".
    std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
    folder = ReplaceAll(ReplaceAll(folder, "ResourceBundle/", ""), "StreamingAssets/", "");

    // Judged only now, because the removals can join two dots. The system would end a path at a NUL.
    ZipEntryTarget target{WithoutFirstLevel(folder).lexically_normal(), name.substr(slash + 1)};
    if (LeadsUp(target.folder) || target.fileName == ".." || name.find('\0') != std::string::npos) {
        Refuse(entryName);
    }
    return target;
}

fs::path CreateTargetFolder(const fs::path& destination, const ZipEntryTarget& target) {
    // `canonical` needs an existing path, so the destination is made first.
    fs::create_directories(destination);
    const fs::path root = fs::canonical(destination);
    fs::path folder = fs::weakly_canonical(root / target.folder);
    // For the root "/d", a folder resolved to "/e" is "../e".
    if (LeadsUp(folder.lexically_relative(root))) Refuse(target.folder.string());
    fs::create_directories(folder);
    return folder;
}

}  // namespace GlobalUtils::Detail
