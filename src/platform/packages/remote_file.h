// Reading a small file from a package server into memory. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/packages/package_source.h"

namespace Platform {

class HttpClient;

/// Asks each distinct address in turn until one gives the file, over the connections of `http`. Throws
/// `PackageError` with the last reason.
Bytes ReadRemoteFile(HttpClient& http, const std::string& name, std::vector<std::string> urls,
                     std::size_t maxSize, const SourceRequest& request);

}  // namespace Platform
