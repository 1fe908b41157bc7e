// A real HTTP server on a free loopback port. Handlers run on the server's threads.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Testing {

class HttpTestServer {
public:
    enum class Security { Plain, SelfSignedTls };
    using Routes = std::function<void(httplib::Server&)>;
    /// Runs what it is given elsewhere, such as in another network (`InFarNetwork`).
    using Within = std::function<void(const std::function<void()>&)>;

    /// `routes` adds the handlers; the server is listening on `host` when the constructor returns, bound
    /// within `within` if there is one.
    explicit HttpTestServer(const Routes& routes, Security security = Security::Plain,
                            std::string host = "127.0.0.1", const Within& within = {});
    /// Waits for running handlers, and for clients to let go of their connections: declare the server
    /// before the engine that talks to it.
    ~HttpTestServer();

    int Port() const { return m_port; }
    std::string Url(const std::string& path = {}) const;

private:
    Security m_security;
    std::string m_host;
    std::unique_ptr<httplib::Server> m_server;
    int m_port;
    std::thread m_thread;
};

}  // namespace Testing
