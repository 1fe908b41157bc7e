// The kinds of control message that KCP servers know. The client sends only `FIN`.
#pragma once

#include <cstdint>

namespace KCPNetwork::KcpProtocalType {

inline constexpr std::int16_t SYN = 101;
inline constexpr std::int16_t ACK = 102;
inline constexpr std::int16_t FIN = 103;
inline constexpr std::int16_t MSG = 104;

}  // namespace KCPNetwork::KcpProtocalType
