// One pseudo-random generator, seeded anew in every run. Not for secrets. Main thread only.
#pragma once

#include <cstdint>

namespace KCPNetwork::RandomHelper {

std::uint64_t RandUInt64();
std::int64_t RandInt64();
/// At least `lower` and below `upper`. Throws `std::invalid_argument` when there is no such number.
int RandomNumber(int lower, int upper);

}  // namespace KCPNetwork::RandomHelper
