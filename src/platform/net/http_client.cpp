#include "platform/net/http_client.h"

#include <future>

#include "platform/core/log.h"
#include "platform/engine/services.h"

namespace Platform {

HttpClient::HttpClient() : m_worker([this](const std::stop_token& stop) { Work(stop); }) {}

void HttpClient::Send(HttpQuery query, HttpSession::Completion done, std::stop_token stop) {
    auto guarded = [done = std::move(done)](HttpReply reply) {
        Log::Guard("an HTTP callback", [&] { done(std::move(reply)); });
    };
    m_orders.Enqueue([this, query = std::move(query), guarded, stop = std::move(stop)]() mutable {
        m_session.Begin(std::move(query), std::move(guarded), std::move(stop));
    });
    m_session.Wake();
}

HttpReply HttpClient::Fetch(HttpQuery query, const std::stop_token& stop) {
    // A completion that is dropped unrun, as when the client ends first, breaks the promise.
    auto promise = std::make_shared<std::promise<HttpReply>>();
    std::future<HttpReply> reply = promise->get_future();
    const std::stop_callback wakeOnStop(stop, [this] { m_session.Wake(); });
    Send(
        std::move(query), [promise](HttpReply done) { promise->set_value(std::move(done)); }, stop);
    promise.reset();
    try {
        return reply.get();
    } catch (const std::future_error&) {
        return {.error = "The HTTP client has ended"};
    }
}

void HttpClient::SetConnectionsPerHost(int limit) {
    m_orders.Enqueue([this, limit] { m_session.SetConnectionsPerHost(limit); });
}

void HttpClient::Work(const std::stop_token& stop) {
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
