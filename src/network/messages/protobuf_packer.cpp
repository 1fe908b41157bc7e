/*
 * Packs a message as a CBOR list of two elements, type name and fields, and unpacks it only when
 * the name matches the wanted type. Both `SerializeTo` forms share one path, as the one that
 * returns bytes writes to a stream of its own.
 */
#include "network/messages/protobuf_packer.h"

#include "network/messages/cbor.h"
#include "platform/core/json.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

template <typename Serializable, typename Message>
Serializable& Require(Message& message) {
    // `IMessage` is a virtual base, from which `static_cast` cannot reach a derived type.
    if (auto* const serializable = dynamic_cast<Serializable*>(&message)) return *serializable;
    throw std::invalid_argument(TypeName(typeid(message)) + " is no ISerializable");
}

}  // namespace

Bytes ProtobufPacker::SerializeTo(const IMessage& message) {
    MemoryStream stream;
    SerializeTo(message, stream);
    const ByteView buffer = stream.GetBuffer();
    return {buffer.begin(), buffer.end()};
}

void ProtobufPacker::SerializeTo(const IMessage& message, MemoryStream& stream) {
    const Json fields = Require<const ISerializable>(message).SaveFields();
    stream.Write(Json::to_cbor(Json::array({TypeName(typeid(message)), fields})));
}

MessagePtr ProtobufPacker::DeserializeFrom(const MessageType& type, MemoryStream& stream) {
    // Parsing shortens only this view. The stream itself moves at the very end, after every step
    // that may throw.
    ByteView rest = stream.Remaining();
    const Json packed = TakeCbor(rest);
    const std::string name = TypeName(type.Info());
    if (!packed.is_array() || packed.size() != 2 || packed[0] != name) {
        throw JsonError("the bytes hold no " + name);
    }
    MessagePtr message = type.Create();
    Require<ISerializable>(*message).LoadFields(packed[1]);
    // `rest` now holds what follows the message. With 5 bytes left, the position becomes 5 before
    // the end, where the next message can be read.
    stream.Seek(-std::ssize(rest), SeekOrigin::End);
    return message;
}

}  // namespace KCPNetwork
