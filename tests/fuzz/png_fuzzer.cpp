/*
 * Repairs the chunk checksums of the input, decodes it as a PNG, and checks that a small opaque
 * picture comes back equal after encoding and decoding. Inputs that the decoder refuses with a
 * runtime_error end the run quietly.
 */
#include <optional>
#include <stdexcept>

#include "fuzz/fuzzer.h"
#include "platform/ui/picture.h"

using namespace Platform;

namespace {

/// A mutation would hardly ever get past the checksum that ends each chunk.
Bytes WithRightChecksums(ByteView input) {
    constexpr std::size_t signatureSize = 8, wordSize = 4;
    Bytes png(input.begin(), input.end());
    // The smallest chunk has no data and takes twelve bytes: length, type and checksum.
    for (std::size_t at = signatureSize; at + 3 * wordSize <= png.size();) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < wordSize; ++i) length = length << 8 | png[at++];
        // The length is already read here, so type, data and checksum must still fit; a cut-off
        // chunk stays as it came.
        if (at + length + 2 * wordSize > png.size()) break;
        std::uint32_t crc = ~0U;
        // The checksum covers type and data but not the length, and the loop stops right where it
        // is stored.
        for (const std::size_t end = at + wordSize + length; at < end; ++at) {
            crc ^= png[at];
            for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xedb88320 : 0);
        }
        for (int shift = 24; shift >= 0; shift -= 8) png[at++] = static_cast<std::uint8_t>(~crc >> shift);
    }
    return png;
}

}  // namespace

void Fuzz(ByteView input) {
    std::optional<Picture> picture;
    try {
        picture = Picture::DecodePng(WithRightChecksums(input));
    } catch (const std::runtime_error&) {
        return;
    }
    if (picture->Width() * picture->Height() > 10'000 || !picture->IsOpaque()) return;
    Check(Picture::DecodePng(picture->EncodePng()) == picture,
          "a picture survives being encoded and decoded");
}
