/*
 * Builds the names of a package's version, manifest and signature files, and tells which names are
 * content files. The builders check each part before formatting, so a slash in a package name or
 * version throws and never reaches a path. The content test only answers yes or no, as a folder
 * may hold other files.
 */
#include "platform/packages/file_names.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/packages/manifest.h"

namespace Platform {
namespace {

constexpr std::size_t maxNameLength = 64;
constexpr std::size_t digestLength = 64;

// Compares plain character codes, so the locale has no say in what counts as a letter.
bool IsBetween(char c, char first, char last) {
    return c >= first && c <= last;
}

bool IsLetterOrDigit(char c) {
    return IsBetween(c, '0', '9') || IsBetween(c, 'a', 'z') || IsBetween(c, 'A', 'Z');
}

}  // namespace

void CheckPlainName(std::string_view what, std::string_view name) {
    const auto isAllowed = [](char c) { return IsLetterOrDigit(c) || c == '.' || c == '_' || c == '-'; };
    // Emptiness is tested before front() is called, which needs a character. The rule for the
    // first one refuses "..", while "1.0-beta" passes.
    if (name.empty() || name.size() > maxNameLength || !IsLetterOrDigit(name.front()) ||
        !std::ranges::all_of(name, isAllowed)) {
        throw PackageError(fmt::format(
            R"(a {} must be 1 to {} letters, digits, ".", "_" or "-", starting with a letter or digit)", what,
            maxNameLength));
    }
}

bool IsContentFileName(std::string_view name) {
    const auto isDigit = [](char c) { return IsBetween(c, '0', '9') || IsBetween(c, 'a', 'f'); };
    return name.size() == digestLength && std::ranges::all_of(name, isDigit);
}

std::string VersionFileName(std::string_view package) {
    CheckPlainName("package name", package);
    return fmt::format("{}.version", package);
}

std::string ManifestFileName(std::string_view package, std::string_view version) {
    CheckPlainName("package name", package);
    CheckPlainName("version", version);
    return fmt::format("{}-{}.manifest", package, version);
}

std::string SignatureFileName(std::string_view package, std::string_view version) {
    // Package "core" at version "1.2" gives "core-1.2.manifest.sig"; both parts are checked in the
    // call.
    return ManifestFileName(package, version) + ".sig";
}

}  // namespace Platform
