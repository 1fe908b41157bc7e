/*
 * Reads a file and XORs what it read with one key byte. The key does not depend on the position,
 * so reading may start anywhere in the file.
 */
#include "launch/base/bundle_stream.h"

#include <stdexcept>
#include <system_error>

namespace Patch {

// The braces make the build fail if the constant does not fit into a byte.
const std::uint8_t BundleStream::KEY{ORVI_BUNDLE_KEY};

BundleStream::BundleStream(std::filesystem::path path, Mode mode, Access access, Sharing sharing)
    : File(std::move(path), mode, access) {
    if (sharing == Sharing::Exclusive && !TryLock()) {
        throw std::system_error(EBUSY, std::generic_category(), "cannot open " + Path().string());
    }
}

std::size_t BundleStream::Read(std::span<std::uint8_t> buffer) {
    const std::size_t count = File::Read(buffer);
    // A read may fill less than the buffer; the bytes after `count` were not read and must stay as
    // they are.
    for (std::uint8_t& byte : buffer.first(count)) byte ^= KEY;
    return count;
}

std::size_t BundleStream::Read(std::span<std::uint8_t> array, std::size_t offset, std::size_t count) {
    // Written as a subtraction because `offset + count` could wrap round; the first test keeps the
    // difference from going below zero.
    if (offset > array.size() || count > array.size() - offset) {
        throw std::out_of_range("the range to read into lies outside the array");
    }
    return Read(array.subspan(offset, count));
}

}  // namespace Patch
