#include "extend/callback_manager.h"

#include <map>

namespace {

template <typename Callback>
std::map<std::string, Callback> table;

/// A copy, so that the callback may replace or remove itself while it runs.
template <typename Callback>
Callback Find(const std::string& key) {
    const auto found = table<Callback>.find(key);
    return found == table<Callback>.end() ? nullptr : found->second;
}

template <typename Callback, typename... Values>
auto Execute(const std::string& key, const Values&... values) {
    const auto callback = Find<Callback>(key);
    return callback ? callback(values...) : typename Callback::result_type();
}

template <typename... Callbacks>
void Remove(const std::string& key) {
    (table<Callbacks>.erase(key), ...);
}

}  // namespace

void CallbackManager::SetCallback(const std::string& key, Action action) {
    table<Action>[key] = std::move(action);
}

void CallbackManager::SetCallback(const std::string& key, Action1 action) {
    table<Action1>[key] = std::move(action);
}

void CallbackManager::SetCallback(const std::string& key, Action2 action) {
    table<Action2>[key] = std::move(action);
}

void CallbackManager::SetCallback(const std::string& key, Action3 action) {
    table<Action3>[key] = std::move(action);
}

CallbackManager::Action CallbackManager::GetCallback(const std::string& key) {
    return Find<Action>(key);
}

CallbackManager::Action1 CallbackManager::GetCallback1(const std::string& key) {
    return Find<Action1>(key);
}

CallbackManager::Action2 CallbackManager::GetCallback2(const std::string& key) {
    return Find<Action2>(key);
}

CallbackManager::Action3 CallbackManager::GetCallback3(const std::string& key) {
    return Find<Action3>(key);
}

void CallbackManager::ExecCallback(const std::string& key) {
    Execute<Action>(key);
}

void CallbackManager::ExecCallback(const std::string& key, Value a) {
    Execute<Action1>(key, a);
}

void CallbackManager::ExecCallback(const std::string& key, Value a, Value b) {
    Execute<Action2>(key, a, b);
}

void CallbackManager::ExecCallback(const std::string& key, Value a, Value b, Value c) {
    Execute<Action3>(key, a, b, c);
}

void CallbackManager::RemoveCallback(const std::string& key) {
    Remove<Action, Action1, Action2, Action3>(key);
}

void CallbackManager::SetRetCallback(const std::string& key, Function function) {
    table<Function>[key] = std::move(function);
}

void CallbackManager::SetRetCallback(const std::string& key, Function1 function) {
    table<Function1>[key] = std::move(function);
}

void CallbackManager::SetRetCallback(const std::string& key, Function2 function) {
    table<Function2>[key] = std::move(function);
}

void CallbackManager::SetRetCallback(const std::string& key, Function3 function) {
    table<Function3>[key] = std::move(function);
}

CallbackManager::Function CallbackManager::GetRetCallback(const std::string& key) {
    return Find<Function>(key);
}

CallbackManager::Function1 CallbackManager::GetRetCallback1(const std::string& key) {
    return Find<Function1>(key);
}

CallbackManager::Function2 CallbackManager::GetRetCallback2(const std::string& key) {
    return Find<Function2>(key);
}

CallbackManager::Function3 CallbackManager::GetRetCallback3(const std::string& key) {
    return Find<Function3>(key);
}

std::any CallbackManager::ExecRetCallback(const std::string& key) {
    return Execute<Function>(key);
}

std::any CallbackManager::ExecRetCallback(const std::string& key, Value a) {
    return Execute<Function1>(key, a);
}

std::any CallbackManager::ExecRetCallback(const std::string& key, Value a, Value b) {
    return Execute<Function2>(key, a, b);
}

std::any CallbackManager::ExecRetCallback(const std::string& key, Value a, Value b, Value c) {
    return Execute<Function3>(key, a, b, c);
}

void CallbackManager::RemoveRetCallback(const std::string& key) {
    Remove<Function, Function1, Function2, Function3>(key);
}
