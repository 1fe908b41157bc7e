// Interfaces and records for a game's own protocol. The library sends none of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/json_fwd.h"

namespace KCPNetwork {

class IMessage {
public:
    virtual ~IMessage() = default;
};

using MessagePtr = std::shared_ptr<IMessage>;

class IRequest : public virtual IMessage {
public:
    virtual int RpcId() const = 0;
    virtual void SetRpcId(int rpcId) = 0;
};

class IResponse : public virtual IMessage {
public:
    virtual int Error() const = 0;
    virtual void SetError(int error) = 0;
    virtual const std::string& Message() const = 0;
    virtual void SetMessage(std::string message) = 0;
    virtual int RpcId() const = 0;
    virtual void SetRpcId(int rpcId) = 0;
};

/// A message that `ProtobufPacker` can pack.
class ISerializable : public virtual IMessage {
public:
    virtual Platform::Json SaveFields() const = 0;
    /// Throws `JsonError` for a wrong value, as `ReadField` does.
    virtual void LoadFields(const Platform::Json& fields) = 0;
};

namespace Opcode {
inline constexpr std::uint16_t ActorResponse = 1;
inline constexpr std::uint16_t FrameMessage = 2;
inline constexpr std::uint16_t OneFrameMessage = 3;
}  // namespace Opcode

class MessageInfo {
public:
    MessageInfo(std::uint16_t opcode, MessagePtr message) : m_opcode(opcode), m_message(std::move(message)) {}

    std::uint16_t Opcode() const { return m_opcode; }
    const MessagePtr& Message() const { return m_message; }

private:
    std::uint16_t m_opcode;
    MessagePtr m_message;
};

}  // namespace KCPNetwork
