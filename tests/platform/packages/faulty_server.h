// A package server on loopback that fails when it is told to.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace Testing {

enum class Fault {
    None,
    ErrorStatus,
    Cut,    ///< closes the connection after half of what it should send
    Stall,  ///< goes silent after half, until the client leaves
    Drip,   ///< a byte every 20 ms
    WrongBytes,
    Endless,
    IgnoreRange,
    RefuseRange,
};

class FaultyServer {
public:
    struct Request {
        /// "main" or "fallback".
        std::string address;
        std::size_t rangeStart = 0;
        std::string timeStamp;
    };

    FaultyServer();

    std::string Url() const { return m_server.Url(); }
    /// The next requests for the file meet these faults, one each.
    void Script(const std::string& fileName, std::deque<Fault> faults);
    std::vector<Request> Requests(const std::string& fileName) const;
    /// Transfers that are stalled, with a client that still waits.
    int Stalled() const { return m_stalled; }

    TempDir folder;

private:
    Fault Note(const std::string& fileName, Request request);
    void Serve(const httplib::Request& request, httplib::Response& response);
    bool Send(Fault fault, std::string_view body, std::size_t offset, httplib::DataSink& sink);

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Fault>> m_faults;
    std::multimap<std::string, Request> m_requests;
    std::atomic<int> m_stalled = 0;
    HttpTestServer m_server;
};

}  // namespace Testing
