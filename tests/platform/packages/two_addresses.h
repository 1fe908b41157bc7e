/*
 * Derives a file's main and fallback address from one test server's URL, so that the folder in a
 * request tells which address was used. The URL comes without a trailing slash.
 */
#pragma once

#include <string>

#include "platform/packages/package_parameters.h"

namespace Testing {

/// A server's "/main/" and "/fallback/" folders.
struct TwoAddresses final : Platform::IRemoteServices {
    explicit TwoAddresses(std::string serverUrl) : server(std::move(serverUrl)) {}

    std::string GetRemoteMainURL(const std::string& name) const override { return server + "/main/" + name; }
    std::string GetRemoteFallbackURL(const std::string& name) const override {
        return server + "/fallback/" + name;
    }

    std::string server;
};

}  // namespace Testing
