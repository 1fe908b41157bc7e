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

    /// `routes` adds the handlers; the server is listening when the constructor returns.
    explicit HttpTestServer(const Routes& routes, Security security = Security::Plain);
    /// Waits for running handlers, and for clients to let go of their connections: declare the server
    /// before the engine that talks to it.
    ~HttpTestServer();

    int Port() const { return m_port; }
    std::string Url(const std::string& path = {}) const;

private:
    Security m_security;
    std::unique_ptr<httplib::Server> m_server;
    int m_port;
    std::thread m_thread;
};

}  // namespace Testing
