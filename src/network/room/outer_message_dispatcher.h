// The default dispatcher: it reads each packet's header and discards the packet. A game's own starts from
// this and switches on the proto id. Main thread only.
#pragma once

#include "network/room/message_dispatcher.h"

namespace KCPNetwork {

class OuterMessageDispatcher final : public IMessageDispatcher {
public:
    void Dispatch(Session& session, Platform::ByteView buffer) override;
};

}  // namespace KCPNetwork
