#include "support/http_test_server.h"

#include <fmt/core.h>

#include "support/certificate.h"
#include "support/test_engine.h"

namespace Testing {
namespace {

std::unique_ptr<httplib::Server> MakeServer(HttpTestServer::Security security) {
    if (security == HttpTestServer::Security::Plain) return std::make_unique<httplib::Server>();
    const SelfSignedCertificate identity;
    return std::make_unique<httplib::SSLServer>(identity.certificateFile.c_str(), identity.keyFile.c_str());
}

}  // namespace

HttpTestServer::HttpTestServer(const Routes& routes, Security security, std::string host,
                               const Within& within)
    : m_security(security), m_host(std::move(host)), m_server(MakeServer(security)) {
    // A thread serves one connection for as long as it stays open, so there must be plenty.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(100'000);
    routes(*m_server);
    const auto bind = [this] { m_port = m_server->bind_to_any_port(m_host); };
    within ? within(bind) : bind();
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    EXPECT_TRUE(Eventually([this] { return m_server->is_running(); }));
}

HttpTestServer::~HttpTestServer() {
    m_server->stop();
    m_thread.join();
}

std::string HttpTestServer::Url(const std::string& path) const {
    return fmt::format("{}://{}:{}{}", m_security == Security::Plain ? "http" : "https", m_host, m_port,
                       path);
}

}  // namespace Testing
