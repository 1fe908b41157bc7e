// A response that carries nothing but its outcome.
#pragma once

#include "network/messages/message.h"

namespace KCPNetwork {

// Holds two numbers and a text as plain values behind two interfaces. Both derive virtually from
// `IMessage`, so the object has a single `IMessage` base and converts to `MessagePtr` without
// ambiguity.
class ErrorResponse final : public IResponse, public ISerializable {
public:
    int Error() const override { return m_error; }
    void SetError(int error) override { m_error = error; }
    const std::string& Message() const override { return m_message; }
    void SetMessage(std::string message) override { m_message = std::move(message); }
    int RpcId() const override { return m_rpcId; }
    void SetRpcId(int rpcId) override { m_rpcId = rpcId; }

    Platform::Json SaveFields() const override;
    void LoadFields(const Platform::Json& fields) override;

private:
    int m_error = 0;
    std::string m_message;
    int m_rpcId = 0;
};

}  // namespace KCPNetwork
