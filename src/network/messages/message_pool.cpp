/*
 * Keeps one first-in, first-out queue for each type: `Recycle` fills it, and `Fetch` empties it
 * before creating anything new.
 */
#include "network/messages/message_pool.h"

namespace KCPNetwork {

MessagePool& MessagePool::Instance() {
    static MessagePool instance;
    return instance;
}

MessagePtr MessagePool::Fetch(const MessageType& type) {
    auto& idle = dictionary[type.Info()];
    if (idle.empty()) return type.Create();
    MessagePtr message = std::move(idle.front());
    idle.pop();
    return message;
}

void MessagePool::Recycle(MessagePtr message) {
    if (!message) throw std::invalid_argument("there is no message to recycle");
    const IMessage& object = *message;
    // `typeid` on this reference gives the object's real class, the same key that `Fetch` takes
    // from `Info()`.
    dictionary[typeid(object)].push(std::move(message));
}

}  // namespace KCPNetwork
