/*
 * Draws every number from one 64-bit Mersenne Twister, seeded on first use and shared by all
 * callers.
 */
#include "network/random_helper.h"

#include <random>
#include <stdexcept>

namespace KCPNetwork::RandomHelper {
namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}

}  // namespace

std::uint64_t RandUInt64() {
    return Generator()();
}

std::int64_t RandInt64() {
    return static_cast<std::int64_t>(RandUInt64());
}

int RandomNumber(int lower, int upper) {
    if (lower >= upper) throw std::invalid_argument("the lower bound must be below the upper");
    // The distribution includes both its ends, so 3 and 5 give 3 or 4. The check above also keeps
    // `upper - 1` from overflowing.
    return std::uniform_int_distribution(lower, upper - 1)(Generator());
}

}  // namespace KCPNetwork::RandomHelper
