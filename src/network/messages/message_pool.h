// Idle message objects, kept by type for reuse. It has no limit and resets nothing. Main thread only.
#pragma once

#include <map>
#include <queue>
#include <typeindex>

#include "network/messages/message_type.h"

namespace KCPNetwork {

class MessagePool {
public:
    static MessagePool& Instance();

    /// The object of exactly that type that has been idle longest, or a new one.
    MessagePtr Fetch(const MessageType& type);
    template <std::derived_from<IMessage> T>
    std::shared_ptr<T> Fetch() {
        return std::dynamic_pointer_cast<T>(Fetch(MessageType::Of<T>()));
    }

    /// Files `message` under its run-time type. Throws `std::invalid_argument` for null.
    void Recycle(MessagePtr message);

private:
    MessagePool() = default;

    std::map<std::type_index, std::queue<MessagePtr>> dictionary;
};

}  // namespace KCPNetwork
