#include "network/messages/cbor.h"

#include "platform/core/json.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

constexpr int maxDepth = 128;

enum class Kind { Unsigned, Negative, ByteString, Text, List, Map, Tag, Simple };

ByteView Take(ByteView& bytes, std::uint64_t count) {
    if (count > bytes.size()) throw JsonError("the CBOR is cut short");
    const ByteView taken = bytes.first(count);
    bytes = bytes.subspan(count);
    return taken;
}

/// A value's count or number: below 24 it is `code` itself, otherwise the next 1, 2, 4 or 8 bytes.
std::uint64_t TakeArgument(ByteView& bytes, int code) {
    if (code < 24) return code;
    if (code > 27) throw JsonError("the CBOR has an indefinite length");
    std::uint64_t argument = 0;
    for (const std::uint8_t byte : Take(bytes, 1U << (code - 24))) argument = argument << 8 | byte;
    return argument;
}

// The library's reader recurses without a limit, and does not tell where a value ends.
void Skip(ByteView& bytes, int depth) {
    if (depth > maxDepth) throw JsonError("the CBOR is nested too deeply");
    const std::uint8_t head = Take(bytes, 1)[0];
    const auto kind = static_cast<Kind>(head >> 5);
    const std::uint64_t argument = TakeArgument(bytes, head & 0x1F);

    if (kind == Kind::Tag) throw JsonError("the CBOR has a tag");
    if (kind == Kind::ByteString || kind == Kind::Text) Take(bytes, argument);
    for (std::uint64_t i = 0; (kind == Kind::List || kind == Kind::Map) && i < argument; ++i) {
        if (kind == Kind::Map) Skip(bytes, depth + 1);
        Skip(bytes, depth + 1);
    }
}

}  // namespace

Json TakeCbor(ByteView& bytes) {
    const ByteView start = bytes;
    Skip(bytes, 0);
    Json value = Json::from_cbor(start.data(), bytes.data(), /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) throw JsonError("malformed CBOR");
    return value;
}

}  // namespace KCPNetwork
