/*
 * Checks what happens when handlers or actions change the event or queue that is running them.
 * Each one leaves a mark in a local variable, and the marks show who ran and in what order.
 */
#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/action_queue.h"

using namespace Platform;

namespace {

TEST(EventTest, ANotificationGoesToThoseSubscribedWhenItBegan) {
    Event<> event;
    std::string calls;
    Subscription leaving, dying, joining;
    const auto first = event.Subscribe([&] {
        calls += "first ";
        // Unsubscribing counts from the next notification, so `leaving` is still called in this
        // one, whereas replacing the subscription `dying` silences it at once.
        leaving.Unsubscribe();
        dying = {};
        if (calls == "first ") joining = event.Subscribe([&] { calls += "joining "; });
    });
    leaving = event.Subscribe([&] { calls += "leaving "; });
    dying = event.Subscribe([&] { calls += "dying "; });

    event();
    EXPECT_EQ(calls, "first leaving ");
    event();
    EXPECT_EQ(calls, "first leaving first joining ");
}

TEST(EventTest, AHandlerMayDestroyTheEvent) {
    auto event = std::make_unique<Event<int>>();
    int heard = 0;
    const auto destroyer = event->Subscribe([&](int) { event.reset(); });
    // Runs after the handler that destroyed the event, so the notification must not depend on the
    // event still existing.
    event->Add([&](int value) { heard = value; });
    (*event)(7);
    EXPECT_EQ(heard, 7);
}

TEST(ActionQueueTest, AnExceptionLeavesTheLaterActionsForTheNextDrain) {
    ActionQueue queue;
    std::string calls;
    queue.Enqueue([] { throw std::runtime_error("broken"); });
    queue.Enqueue([&] {
        calls += 'a';
        queue.Enqueue([&] { calls += 'b'; });
    });
    EXPECT_THROW(queue.Drain(), std::runtime_error);
    EXPECT_EQ(calls, "");
    // The action that threw is gone, and `b`, enqueued during this drain, still runs in it.
    queue.Drain();
    EXPECT_EQ(calls, "ab");
}

}  // namespace
