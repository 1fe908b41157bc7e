// A message type as a value, for the tables in which game code finds a type by its opcode.
#pragma once

#include <concepts>
#include <stdexcept>
#include <typeinfo>

#include "network/messages/message.h"
#include "platform/core/text.h"

namespace KCPNetwork {

class MessageType {
public:
    template <std::derived_from<IMessage> T>
    static MessageType Of() {
        return MessageType(typeid(T), []() -> MessagePtr {
            if constexpr (std::default_initializable<T>) {
                return std::make_shared<T>();
            } else {
                throw std::logic_error(Platform::TypeName(typeid(T)) + " has no parameterless constructor");
            }
        });
    }

    const std::type_info& Info() const { return *m_info; }
    /// Throws `std::logic_error` for a type that cannot be made without arguments.
    MessagePtr Create() const { return m_create(); }

private:
    MessageType(const std::type_info& info, MessagePtr (*create)()) : m_info(&info), m_create(create) {}

    const std::type_info* m_info;
    MessagePtr (*m_create)();
};

}  // namespace KCPNetwork
