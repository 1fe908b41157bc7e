// The default packer. Despite its name it writes CBOR: a list of the type's name and the message's fields.
#pragma once

#include "network/messages/message_packer.h"

namespace KCPNetwork {

/// A message that is no `ISerializable` throws `std::invalid_argument`.
class ProtobufPacker final : public IMessagePacker {
public:
    /// The message may be followed by zero bytes.
    Platform::Bytes SerializeTo(const IMessage& message) override;
    void SerializeTo(const IMessage& message, Platform::MemoryStream& stream) override;

    /// Throws `JsonError`, and leaves the position alone, unless a message of that type stands there.
    MessagePtr DeserializeFrom(const MessageType& type, Platform::MemoryStream& stream) override;

    // Not offered.
    MessagePtr DeserializeFrom(const MessageType&, Platform::ByteView, int, int) override { return nullptr; }
    MessagePtr DeserializeFrom(MessagePtr, Platform::ByteView, int, int) override { return nullptr; }
    MessagePtr DeserializeFrom(MessagePtr, Platform::MemoryStream&) override { return nullptr; }
};

}  // namespace KCPNetwork
