// The launcher's string table, the resource "language_cn". Main thread only.
#pragma once

#include <optional>
#include <string>

namespace Patch::Language {

/// Loads the table, once. If the resource is missing or damaged the table stays empty.
void InitLanguage();

/// A missing key gives the key itself.
std::string GetStr(const std::string& id);
/// With `bReturnNull`, a missing key gives nothing.
std::optional<std::string> GetStr(const std::string& id, bool bReturnNull);

}  // namespace Patch::Language
