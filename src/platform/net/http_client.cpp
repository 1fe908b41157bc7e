/*
 * Hands HTTP queries from any thread to one worker thread, which alone pumps the session. Callers
 * put orders in a queue and wake the session; the worker alternates between draining that queue
 * and pumping, so completions run on the worker. The blocking fetches take the same path, with a
 * promise for each query that its completion fulfils.
 */
#include "platform/net/http_client.h"

#include <future>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/engine/services.h"

namespace Platform {

// The thread starts here and uses the session and the queue at once, so `m_worker` has to stay the
// last member: built after both, and joined before either is destroyed.
HttpClient::HttpClient() : m_worker([this](const std::stop_token& stop) { Work(stop); }) {}

void HttpClient::Send(HttpQuery query, HttpSession::Completion done, std::stop_token stop) {
    auto guarded = [done = std::move(done)](HttpReply reply) {
        Log::Guard("an HTTP callback", [&] { done(std::move(reply)); });
    };
    m_orders.Enqueue([this, query = std::move(query), guarded, stop = std::move(stop)]() mutable {
        m_session.Begin(std::move(query), std::move(guarded), std::move(stop));
    });
    // Comes after the order is queued, or the worker could wake, find nothing and wait again.
    m_session.Wake();
}

HttpReply HttpClient::Fetch(HttpQuery query, const std::stop_token& stop) {
    std::vector<HttpQuery> one;
    one.push_back(std::move(query));
    return std::move(FetchAll(std::move(one), stop).front());
}

std::vector<HttpReply> HttpClient::FetchAll(std::vector<HttpQuery> queries, const std::stop_token& stop) {
    // The worker would wait on itself, and every other caller's exchanges with it.
    if (std::this_thread::get_id() == m_worker.get_id())
        throw std::logic_error(
            "An HTTP fetch that blocks cannot run on the HTTP client's own thread, as an "
            "HTTP completion does: start the request with Send instead");
    const std::stop_callback wakeOnStop(stop, [this] { m_session.Wake(); });
    std::vector<std::future<HttpReply>> pending;
    pending.reserve(queries.size());
    for (HttpQuery& query : queries) {
        // A completion that is dropped unrun, as when the client ends first, breaks the promise.
        auto promise = std::make_shared<std::promise<HttpReply>>();
        pending.push_back(promise->get_future());
        Send(
            std::move(query), [promise](HttpReply done) { promise->set_value(std::move(done)); }, stop);
    }
    std::vector<HttpReply> replies;
    replies.reserve(pending.size());
    for (std::future<HttpReply>& reply : pending) {
        try {
            replies.push_back(reply.get());
        } catch (const std::future_error&) {
            replies.push_back({.error = "The HTTP client has ended"});
        }
    }
    return replies;
}

void HttpClient::SetConnectionsPerHost(int limit) {
    m_orders.Enqueue([this, limit] { m_session.SetConnectionsPerHost(limit); });
}

void HttpClient::Work(const std::stop_token& stop) {
    // Without this, ending the client could sit through an idle wait of up to 60 s before the
    // join.
    const std::stop_callback wakeOnStop(stop, [this] { m_session.Wake(); });
    while (!stop.stop_requested()) {
        m_orders.Drain();
        m_session.Pump();
    }
}

HttpClient& GetHttpClient() {
    return GetServices().GetOrCreate<HttpClient>();
}

}  // namespace Platform
