// A file that is unscrambled as it is read. Writes are not scrambled. Any thread; one thread to an object.
#pragma once

#include <cstdint>

#include "platform/core/file.h"

namespace Patch {

class BundleStream final : public Platform::File {
public:
    enum class Sharing {
        Shared,
        Exclusive,  ///< the opening fails while another exclusive stream has the file
    };

    /// Every byte is XORed with this, the build setting ORVI_BUNDLE_KEY. It hides nothing from someone who
    /// tries.
    static const std::uint8_t KEY;

    BundleStream(std::filesystem::path path, Mode mode, Access access = Access::Everyone,
                 Sharing sharing = Sharing::Shared);

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    /// Changes only the bytes that it reads. Throws `std::out_of_range` for a range outside `array`.
    std::size_t Read(std::span<std::uint8_t> array, std::size_t offset, std::size_t count);
};

}  // namespace Patch
