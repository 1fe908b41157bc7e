// HTTP that never blocks a frame: one worker thread runs every exchange, over one set of connections that
// every caller shares, so a request to a host that was asked before need not wait for a new handshake.
#pragma once

#include <stop_token>
#include <thread>
#include <vector>

#include "platform/core/action_queue.h"
#include "platform/net/http_session.h"

namespace Platform {

/// Its operations may be called from any thread.
class HttpClient {
public:
    HttpClient();

    /// `done` runs on the worker thread, and must not block. It never runs if the client ends first.
    void Send(HttpQuery query, HttpSession::Completion done, std::stop_token stop = {});
    /// Blocks until the exchange ends. Stopping it gives a failed reply soon after, and so does the end of
    /// the client. Any thread but the client's own, where it throws `std::logic_error` (a completion runs
    /// there).
    HttpReply Fetch(HttpQuery query, const std::stop_token& stop = {});
    /// The same for several at once, whose replies come in the order of `queries`.
    std::vector<HttpReply> FetchAll(std::vector<HttpQuery> queries, const std::stop_token& stop = {});
    void SetConnectionsPerHost(int limit);

private:
    void Work(const std::stop_token& stop);

    HttpSession m_session;
    ActionQueue m_orders;
    std::jthread m_worker;
};

/// The engine's client. Main thread only.
HttpClient& GetHttpClient();

}  // namespace Platform
