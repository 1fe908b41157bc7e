/*
 * Looks first for a switch file named after the request's kind, which draws no random number, and
 * otherwise lets the seeded generator decide whether and how the request fails.
 */
#include "devserver/faults.h"

bool Faults::Strike(const std::string& kind, httplib::Response& response) {
    if (!m_switches.empty() && std::filesystem::exists(m_switches / kind)) {
        response.status = 503;
        return true;
    }

    // A draw changes the generator, and requests come on several threads.
    const std::lock_guard lock(m_mutex);
    if (!std::bernoulli_distribution(m_rate)(m_random)) return false;
    switch (m_random() % 3) {
        case 0:
            response.status = 503;
            break;
        case 1:
            response.set_content("<html>Sign in to this network</html>", "text/html");
            break;
        default:  // the connection is cut after the headers
            response.set_content_provider(1000, "text/plain",
                                          [](auto, auto, httplib::DataSink&) { return false; });
    }
    return true;
}
