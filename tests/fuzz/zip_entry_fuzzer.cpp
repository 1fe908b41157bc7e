/*
 * Turns the input into a target for a zip entry and checks that it cannot leave the destination
 * folder.
 */
#include <stdexcept>

#include "extend/zip_entry_target.h"
#include "fuzz/fuzzer.h"

using namespace Platform;
namespace fs = std::filesystem;

void Fuzz(ByteView input) {
    GlobalUtils::Detail::ZipEntryTarget target;
    try {
        target = GlobalUtils::Detail::TargetOfZipEntry(AsText(input));
    } catch (const std::runtime_error&) {
        return;
    }
    // Through `c_str`, as the system would see it.
    const fs::path file = (fs::path("/destination") / target.folder / target.fileName).c_str();
    // Normalising resolves the dots first: "/destination/a/../../x" becomes "/x" and fails.
    Check(file.lexically_normal().string().starts_with("/destination/"), "an entry stays inside");
    Check(target.fileName.find_first_of("/\\") == std::string::npos, "a file name names no folder");
}
