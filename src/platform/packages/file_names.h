// The names of the files in a folder of packages. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

/// Throws `PackageError` unless `name`, a package name or version, can stand in a path and an address as it
/// is: up to 64 letters, digits, ".", "_" and "-", the first a letter or digit. `what` names it in the error.
void CheckPlainName(std::string_view what, std::string_view name);

/// Whether `name` is a SHA-256 digest in lower-case hexadecimal.
bool IsContentFileName(std::string_view name);

// These check their arguments with `CheckPlainName`.
std::string VersionFileName(std::string_view package);
std::string ManifestFileName(std::string_view package, std::string_view version);
std::string SignatureFileName(std::string_view package, std::string_view version);

}  // namespace Platform
