// The package server: a folder's files below /cdn/, with Range, at a limited speed if need be.
#pragma once

#include <httplib.h>

#include <filesystem>

#include "devserver/faults.h"

/// `kilobytesPerSecond` is shared by all connections; 0 for no limit. `faults` must outlive the server.
void ServePackageFiles(httplib::Server& server, const std::filesystem::path& folder, int kilobytesPerSecond,
                       Faults& faults);
