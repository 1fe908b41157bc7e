/*
 * Checks the callback tables, which are static and so shared by the whole process: setting a key
 * replaces its callback for that argument count, and running a key without a match does nothing.
 * Each test removes its keys, so none are left for the next.
 */
#include "extend/callback_manager.h"

#include <gtest/gtest.h>

namespace {

using Value = CallbackManager::Value;

TEST(CallbackManagerTest, EachKindAndArgumentCountHasItsOwnTable) {
    std::string calls;
    CallbackManager::SetCallback("key", [&] { calls += "replaced "; });
    CallbackManager::SetCallback("key", [&] { calls += "none "; });
    CallbackManager::SetCallback("key", [&](Value a, Value b) {
        calls += std::to_string(std::any_cast<int>(a) - std::any_cast<int>(b));
    });
    CallbackManager::SetRetCallback("key", [](Value, Value, Value c) { return c; });

    CallbackManager::ExecCallback("key");
    // Nothing takes one argument here, so this adds nothing; 5 - 2 then adds "3", and "KEY"
    // differs from "key".
    CallbackManager::ExecCallback("key", 1);
    CallbackManager::ExecCallback("key", 5, 2);
    CallbackManager::ExecCallback("KEY");
    EXPECT_EQ(calls, "none 3");
    EXPECT_FALSE(CallbackManager::ExecRetCallback("key").has_value());

    CallbackManager::RemoveCallback("key");
    EXPECT_FALSE(CallbackManager::GetCallback("key") || CallbackManager::GetCallback2("key"));
    EXPECT_EQ(std::any_cast<int>(CallbackManager::ExecRetCallback("key", 1, 2, 3)), 3);
    CallbackManager::RemoveRetCallback("key");
    EXPECT_FALSE(CallbackManager::GetRetCallback3("key"));
}

TEST(CallbackManagerTest, ACallbackOutlivesRemovingItsOwnKey) {
    std::string calls;
    // The long captured string would be destroyed with the entry if the callback ran in place; 100
    // characters, not 200, show the second call found nothing.
    CallbackManager::SetCallback("once", [&calls, captured = std::string(100, 'x')] {
        CallbackManager::RemoveCallback("once");
        calls += captured;
    });
    CallbackManager::ExecCallback("once");
    CallbackManager::ExecCallback("once");
    EXPECT_EQ(calls.size(), 100);
}

}  // namespace
