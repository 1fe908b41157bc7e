/*
 * Serves one folder under two addresses and spoils chosen answers. A request passes through Serve,
 * which logs it and takes the file's next fault from Note, settles the status and the body, and
 * leaves the sending to Send. Tests script and read the log from their own thread while requests
 * are being answered, so the log and the scripts are guarded by one mutex and the count of stalled
 * transfers is atomic.
 */
#include "faulty_server.h"

#include <chrono>
#include <thread>

#include "platform/core/file.h"
#include "support/test_engine.h"

namespace Testing {

// The handler uses the other members. The server is declared last, so it is created after them and
// destroyed before them.
FaultyServer::FaultyServer()
    : m_server([this](httplib::Server& server) {
          server.Get("/(main|fallback)/(.*)",
                     [this](const auto& request, auto& response) { Serve(request, response); });
      }) {}

// Replaces whatever was left of an earlier script, so an empty list makes the file healthy again.
void FaultyServer::Script(const std::string& fileName, std::deque<Fault> faults) {
    const std::lock_guard lock(m_mutex);
    m_faults[fileName] = std::move(faults);
}

std::vector<FaultyServer::Request> FaultyServer::Requests(const std::string& fileName) const {
    const std::lock_guard lock(m_mutex);
    std::vector<Request> found;
    // Entries with equal keys keep their order of insertion, so the requests come out in the order
    // they arrived.
    for (auto [entry, end] = m_requests.equal_range(fileName); entry != end; ++entry)
        found.push_back(entry->second);
    return found;
}

// Logging and taking the fault happen under one lock, so simultaneous requests for a file never
// share a fault.
Fault FaultyServer::Note(const std::string& fileName, Request request) {
    const std::lock_guard lock(m_mutex);
    m_requests.emplace(fileName, std::move(request));
    auto& faults = m_faults[fileName];
    if (faults.empty()) return Fault::None;
    const Fault next = faults.front();
    faults.pop_front();
    return next;
}

void FaultyServer::Serve(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[2];
    std::size_t start = request.ranges.empty() ? 0 : request.ranges[0].first;
    // Otherwise the library would apply the range as well.
    const_cast<httplib::Request&>(request).ranges.clear();
    const Fault fault = Note(name, {request.matches[1], start, request.get_param_value("t")});

    // Comes after Note, so the log still shows the range that the client asked for.
    if (fault == Fault::IgnoreRange) start = 0;
    response.status = start > 0 ? 206 : 200;
    if (!std::filesystem::exists(folder / name)) response.status = 404;
    if (fault == Fault::ErrorStatus) response.status = 503;
    if (fault == Fault::RefuseRange) response.status = 416;
    if (response.status >= 400) return;

    std::string body = Platform::ReadFileText(folder / name).substr(start);
    // Flips one bit and keeps the size, so only the digest can tell.
    if (fault == Fault::WrongBytes) body.back() ^= 1;
    const std::size_t length = fault == Fault::Endless ? std::size_t{1} << 50 : body.size();
    response.set_content_provider(
        length, "application/octet-stream",
        [this, fault, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            return Send(fault, body, offset, sink);
        });
}

// The library calls this again with a higher offset until the announced length is sent, or until
// it returns false, which breaks off the connection. Drip relies on that for its one byte per
// call.
bool FaultyServer::Send(Fault fault, std::string_view body, std::size_t offset, httplib::DataSink& sink) {
    if (fault == Fault::Drip) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return sink.write(&body[offset], 1);
    }
    if (fault == Fault::Endless) {
        const std::string filler(256 << 10, 'x');
        return sink.write(filler.data(), filler.size());
    }
    if (fault != Fault::Cut && fault != Fault::Stall) return sink.write(body.data(), body.size());

    // Half of the body that is left after the range start: a resumed transfer of 50'000 bytes gets
    // 25'000.
    sink.write(body.data(), body.size() / 2);
    if (fault == Fault::Stall) {
        // Counted only while the client still waits, so a test can see both that a transfer hangs
        // and that its client has left.
        ++m_stalled;
        EXPECT_TRUE(Eventually([&] { return !sink.is_writable(); })) << "the client never gave up";
        --m_stalled;
    }
    return false;
}

}  // namespace Testing
