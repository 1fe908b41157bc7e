// HTTP exchanges over one set of reusable connections, driven by the thread that calls `Pump` or `Fetch`.
// One thread at a time, except for `Wake`. The main thread uses `HttpClient` instead.
#pragma once

#include <functional>
#include <list>
#include <stop_token>
#include <string>

#include "platform/net/http_message.h"

namespace Platform {

/// Throws `std::invalid_argument` unless `url` is an absolute http or https address.
void CheckHttpUrl(const std::string& url);

class HttpSession {
public:
    using Completion = std::function<void(HttpReply)>;

    HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    /// Drops unfinished exchanges without completing them.
    ~HttpSession();

    /// Blocks until the exchange ends. Stopping it gives a failed reply at once.
    HttpReply Fetch(HttpQuery query, std::stop_token stop = {});

    /// Starts an exchange. `done` runs once, inside a later `Pump`, whatever the outcome.
    void Begin(HttpQuery query, Completion done, std::stop_token stop);
    /// Moves the exchanges on; unless one has ended, then waits for the network or for `Wake`.
    void Pump();
    /// Any thread. Ends the wait of `Pump`, which otherwise notices a stopped exchange within 100 ms.
    void Wake();

    /// Further exchanges with a host wait for a connection; 0 for no limit.
    void SetConnectionsPerHost(int limit);

private:
    class Transfer;

    void* m_multi;
    std::list<Transfer> m_transfers;
};

}  // namespace Platform
