// Ports of the tests' own on loopback, picked by the system, so that no test depends on a fixed one.
#pragma once

#include <cstdint>

namespace Testing {

/// Binds `socket`, of IPv4, to a port of its own on 127.0.0.1 and gives that port. Throws
/// `std::runtime_error` if it cannot.
std::uint16_t BindToLoopback(int socket);

}  // namespace Testing
