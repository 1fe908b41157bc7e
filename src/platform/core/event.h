// The one kind of callback list. An event and its subscriptions belong to a single thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

/// Keeps a handler subscribed. Hold it as a member of the object that the handler touches: once it is
/// destroyed or assigned over, the handler is never called again. It may outlive its event.
class [[nodiscard]] Subscription {
public:
    struct Slot {
        bool listed = true;
        bool ownerAlive = true;
    };

    Subscription() = default;
    explicit Subscription(std::weak_ptr<Slot> slot) : m_slot(std::move(slot)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription other) noexcept {
        m_slot.swap(other.m_slot);
        return *this;
    }
    ~Subscription() {
        if (const auto slot = m_slot.lock()) slot->listed = slot->ownerAlive = false;
    }

    /// Takes the handler off the list. A notification that is already under way still reaches it.
    void Unsubscribe() {
        if (const auto slot = m_slot.lock()) slot->listed = false;
    }

private:
    std::weak_ptr<Slot> m_slot;
};

/// Calls the handlers that were subscribed when the notification began, in subscription order. A handler
/// may subscribe, unsubscribe, notify again or destroy the event. An exception from a handler reaches the
/// notifier, and the later handlers are not called. Notifying an unchanged list allocates nothing.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(Handler handler) { return Subscription(Append(std::move(handler))); }

    /// For a handler that touches nothing shorter-lived than the event: it stays until `Clear`.
    void Add(Handler handler) { Append(std::move(handler)); }

    void Clear() { m_slots.reset(); }

    /// Like `Clear`, and a notification that is under way calls no further handler either.
    void Silence() {
        if (!m_slots) return;
        for (const auto& slot : *m_slots) slot->ownerAlive = false;
        Clear();
    }

    void operator()(Args... args) {
        if (!m_slots) return;
        for (const auto& slot : *m_slots) {
            if (slot->listed) continue;
            m_slots = CopyListed();
            break;
        }
        const std::shared_ptr<const Slots> snapshot = m_slots;
        for (const auto& slot : *snapshot) {
            if (slot->ownerAlive) slot->handler(args...);
        }
    }

private:
    struct Slot : Subscription::Slot {
        Handler handler;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;

    std::shared_ptr<Slots> CopyListed() const {
        auto copy = m_slots ? std::make_shared<Slots>(*m_slots) : std::make_shared<Slots>();
        std::erase_if(*copy, [](const auto& slot) { return !slot->listed; });
        return copy;
    }

    std::shared_ptr<Slot> Append(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        auto slots = CopyListed();
        slots->push_back(slot);
        m_slots = std::move(slots);
        return slot;
    }

    // Replaced, never changed in place: a running notification keeps the list that it started with.
    std::shared_ptr<const Slots> m_slots;
};

}  // namespace Platform
