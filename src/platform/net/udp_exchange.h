// One UDP question and its answer. Blocks; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/bytes.h"
#include "platform/net/ip_end_point.h"

namespace Platform {

/// Looks `host` up, sends `request` to its first IPv4 address and returns the first datagram from there.
/// Throws when a step fails or nothing arrives within `timeout`, which does not cover the look-up. The
/// look-up asks `nameServer` when there is one, and the system's resolver otherwise.
Bytes UdpExchange(const std::string& host, std::uint16_t port, ByteView request,
                  std::chrono::milliseconds timeout, const std::optional<IPEndPoint>& nameServer = {});

}  // namespace Platform
