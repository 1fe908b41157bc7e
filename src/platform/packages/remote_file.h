// Reading a small file from a package server into memory. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/packages/package_source.h"

namespace Platform {

/// Asks each distinct address in turn until one gives the file. Throws `PackageError` with the last reason.
Bytes ReadRemoteFile(const std::string& name, std::vector<std::string> urls, std::size_t maxSize,
                     const SourceRequest& request);

}  // namespace Platform
