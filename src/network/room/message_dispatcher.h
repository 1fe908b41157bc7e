// Where the packets of a session reach the game code. Main thread only.
#pragma once

#include "platform/core/bytes.h"

namespace KCPNetwork {

class Session;

class IMessageDispatcher {
public:
    virtual ~IMessageDispatcher() = default;

    /// `buffer` is exactly one packet, of any length. It holds until the call returns or sends.
    virtual void Dispatch(Session& session, Platform::ByteView buffer) = 0;
};

}  // namespace KCPNetwork
