// Turns a game's message objects into bytes and back.
#pragma once

#include "network/messages/message_type.h"
#include "platform/net/memory_stream.h"

namespace KCPNetwork {

/// Streams are written and read at their position. A form that a packer does not offer gives null.
class IMessagePacker {
public:
    virtual ~IMessagePacker() = default;

    virtual Platform::Bytes SerializeTo(const IMessage& message) = 0;
    virtual void SerializeTo(const IMessage& message, Platform::MemoryStream& stream) = 0;

    virtual MessagePtr DeserializeFrom(const MessageType& type, Platform::ByteView bytes, int index,
                                       int count) = 0;
    virtual MessagePtr DeserializeFrom(MessagePtr instance, Platform::ByteView bytes, int index,
                                       int count) = 0;
    virtual MessagePtr DeserializeFrom(const MessageType& type, Platform::MemoryStream& stream) = 0;
    virtual MessagePtr DeserializeFrom(MessagePtr instance, Platform::MemoryStream& stream) = 0;
};

}  // namespace KCPNetwork
