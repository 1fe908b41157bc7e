// What a WebSocket client needs to know of a ws or wss URL. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

struct WebSocketUrl {
    /// Throws `std::invalid_argument` for anything but an absolute ws or wss URL.
    static WebSocketUrl Parse(const std::string& url);

    bool secure = false;
    /// An IPv6 address stands without its brackets.
    std::string host;
    std::uint16_t port = 0;
    /// For the Host header.
    std::string authority;
    /// The path and the query.
    std::string target;
};

}  // namespace Platform
