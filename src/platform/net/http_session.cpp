/*
 * Runs HTTP exchanges on libcurl's multi interface, each as a transfer object that owns its easy
 * handle, query and reply. Starting one configures the handle and adds it to the multi handle;
 * each pump then lets libcurl work, records what finished, picks out the transfers that ended,
 * runs their completions and destroys them. Errors from set-up, callbacks, cancelling and stalls
 * all land in the reply's error text, which also marks the transfer as ended.
 */
#include "platform/net/http_session.h"

#include <curl/curl.h>
#include <fmt/core.h>

#include <memory>
#include <stdexcept>

namespace Platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Stalls are noticed between waits, so a wait with exchanges under way is kept short.
constexpr int busyWaitMs = 100;
constexpr int idleWaitMs = 60'000;
constexpr long receiveBufferSize = 256 << 10;

CURLM* NewMulti() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* const multi = initialised == CURLE_OK ? curl_multi_init() : nullptr;
    if (!multi) throw std::runtime_error("the HTTP library could not be started");
    return multi;
}

}  // namespace

void CheckHttpUrl(const std::string& url) {
    const std::string lowered = ToLower(url);
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if ((!lowered.starts_with("http://") && !lowered.starts_with("https://")) ||
        url.find('\0') != std::string::npos ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        throw std::invalid_argument(fmt::format("\"{}\" is not an http or https address", url));
    }
}

// One exchange. libcurl keeps its address for the callbacks and for `OnFinished`, so it cannot be
// copied or moved; the list that holds it can pass it on by splicing, which leaves it in place.
class HttpSession::Transfer {
public:
    Transfer(CURLM* multi, HttpQuery query, Completion done, std::stop_token stop)
        : m_multi(multi), m_query(std::move(query)), m_done(std::move(done)), m_stop(std::move(stop)) {
        try {
            CheckHttpUrl(m_query.url);
            Configure();
            if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) throw std::runtime_error("out of memory");
        } catch (const std::exception& error) {
            // Kept rather than thrown: the next `Pump` finds the error and still runs the
            // completion, as for any other outcome.
            m_reply.error = error.what();
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The easy handle leaves the multi handle before it is freed, and the header list, which
        // it only points to, goes last.
        curl_multi_remove_handle(m_multi, m_easy);
        curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }

    static void OnFinished(CURL* easy, CURLcode result) {
        Transfer* self = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
        self->m_finished = true;
        self->m_reply.status = self->Status();
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) self->m_reply.contentLength = length;
        const char* address = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address)
            self->m_reply.address = address;
        const char* type = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            self->m_reply.contentType = type;

        // A message from `Receive` or `OnConnected` says more than libcurl's code for an aborted
        // transfer, so it stays.
        if (!self->m_reply.error.empty()) return;
        if (self->m_reply.status >= 400) {
            self->m_reply.error = fmt::format("The server answered with status {}", self->m_reply.status);
        } else if (result != CURLE_OK) {
            self->m_reply.error = self->m_errorText[0] ? self->m_errorText : curl_easy_strerror(result);
        }
    }

    bool HasEnded() {
        // A finished exchange keeps its outcome even if a stop was asked for meanwhile. One that
        // is cancelled or stalls ends without `OnFinished`, so its status stays 0.
        if (m_finished || !m_reply.error.empty()) return true;
        const auto limit = m_query.stallTimeout;
        if (m_stop.stop_requested()) {
            m_reply.error = "The request was cancelled";
        } else if (limit.count() > 0 && SteadyClock::now() - m_lastArrival > limit) {
            m_reply.error = fmt::format("The transfer stalled: nothing arrived for {} ms", limit.count());
        }
        return !m_reply.error.empty();
    }

    void Complete() { m_done(std::move(m_reply)); }

private:
    // `curl_easy_setopt` is variadic and converts nothing, so a number must come in as the exact
    // type that the option reads, `long` or `curl_off_t`; hence the `1L` and the casts.
    template <typename Value>
    void Set(CURLoption option, Value value) {
        const CURLcode result = curl_easy_setopt(m_easy, option, value);
        if (result != CURLE_OK) throw std::runtime_error(curl_easy_strerror(result));
    }

    void Configure() {
        Set(CURLOPT_PRIVATE, this);
        Set(CURLOPT_ERRORBUFFER, m_errorText);
        Set(CURLOPT_URL, m_query.url.c_str());
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_FOLLOWLOCATION, 1L);
        Set(CURLOPT_MAXREDIRS, 10L);
        Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
        Set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2});
        Set(CURLOPT_NETRC, long{CURL_NETRC_IGNORED});
        // Set even when empty, or the library would take these two from the environment.
        Set(CURLOPT_PROXY, m_query.proxy.c_str());
        Set(CURLOPT_NOPROXY, "");
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_QUICK_EXIT, 1L);  // cancelling does not wait for a name look-up
        // From status 400 on the transfer fails before its body is handed over, so neither
        // `onBody` nor the reply gets an error page.
        Set(CURLOPT_FAILONERROR, 1L);
        Set(CURLOPT_TIMEOUT_MS, static_cast<long>(m_query.timeout.count()));
        Set(CURLOPT_BUFFERSIZE, receiveBufferSize);
        Set(CURLOPT_WRITEFUNCTION, &OnData);
        Set(CURLOPT_WRITEDATA, this);
        if (m_query.reach != AddressSpace::Local) {
            Set(CURLOPT_PREREQFUNCTION, &OnConnected);
            Set(CURLOPT_PREREQDATA, this);
        }
        if (m_query.ownConnection) {
            Set(CURLOPT_FRESH_CONNECT, 1L);
            Set(CURLOPT_FORBID_REUSE, 1L);
        }
        if (m_query.rangeStart > 0) Set(CURLOPT_RANGE, fmt::format("{}-", m_query.rangeStart).c_str());

        if (m_query.method == "POST") {
            // libcurl does not copy the body but reads it from `m_query` while sending. The size
            // is given since the body may hold zero bytes.
            Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_query.body.size()));
            Set(CURLOPT_POSTFIELDS, m_query.body.data());
        } else if (m_query.method == "HEAD") {
            Set(CURLOPT_NOBODY, 1L);
        } else if (m_query.method != "GET") {
            Set(CURLOPT_CUSTOMREQUEST, m_query.method.c_str());
        }

        if ((m_query.method + m_query.contentType).find_first_of("\r\n") != std::string::npos) {
            throw std::invalid_argument("a method or a content type cannot hold a line break");
        }
        // A name with no value removes a header: here the `Expect` that would make a large POST
        // wait for the server's consent, and below the content type if it is empty.
        m_headers = curl_slist_append(m_headers, "Expect:");
        m_headers = curl_slist_append(m_headers, ("Content-Type: " + m_query.contentType).c_str());
        Set(CURLOPT_HTTPHEADER, m_headers);
    }

    int Status() const {
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        return static_cast<int>(status);
    }

    /// Before each request is sent, redirects' included, on the connection that it goes over.
    static int OnConnected(Transfer* self, char* address, char* /*local*/, int /*port*/, int /*localPort*/) {
        const std::optional<AddressSpace> target = SpaceOfTarget(address);
        if (target && MayReach(self->m_query.reach, *target)) return CURL_PREREQFUNC_OK;
        try {
            self->m_reply.error = fmt::format(
                "{} lies further inside the player's networks than this exchange may reach", address);
        } catch (const std::bad_alloc&) {
            self->m_reply.error.clear();
        }
        return CURL_PREREQFUNC_ABORT;
    }

    static std::size_t OnData(char* data, std::size_t /*one*/, std::size_t size, Transfer* self) {
        // No exception may pass through libcurl's C code, so it becomes the reply's error and a
        // code that ends the transfer.
        try {
            self->Receive(AsBytes({data, size}));
            return size;
        } catch (const std::exception& error) {
            self->m_reply.error = error.what();
            return CURL_WRITEFUNC_ERROR;
        }
    }

    void Receive(ByteView piece) {
        if (m_query.onBody) {
            m_query.onBody(Status(), piece);
        } else if (m_reply.body.size() + piece.size() <= m_query.maxBodySize) {
            m_reply.body.insert(m_reply.body.end(), piece.begin(), piece.end());
        } else {
            throw std::runtime_error(fmt::format("The reply is longer than {} bytes", m_query.maxBodySize));
        }
        // Taken after `onBody` returns, so that its own running time does not count as a stall.
        m_lastArrival = SteadyClock::now();
    }

    CURLM* m_multi;
    HttpQuery m_query;
    Completion m_done;
    std::stop_token m_stop;
    CURL* m_easy = curl_easy_init();
    curl_slist* m_headers = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};
    SteadyClock::time_point m_lastArrival = SteadyClock::now();
    HttpReply m_reply;
    bool m_finished = false;
};

HttpSession::HttpSession() : m_multi(NewMulti()) {}

HttpSession::~HttpSession() {
    // Done while the multi handle still exists, as each transfer takes itself out of it.
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
}

HttpReply HttpSession::Fetch(HttpQuery query, std::stop_token stop) {
    std::optional<HttpReply> reply;
    const std::stop_callback wakeOnStop(stop, [this] { Wake(); });
    const auto keep = [&](HttpReply result) { reply = std::move(result); };
    Begin(std::move(query), keep, stop);
    while (!reply) Pump();
    return std::move(*reply);
}

void HttpSession::Begin(HttpQuery query, Completion done, std::stop_token stop) {
    m_transfers.emplace_back(m_multi, std::move(query), std::move(done), std::move(stop));
}

void HttpSession::Pump() {
    int count = 0;
    curl_multi_perform(m_multi, &count);
    while (const CURLMsg* message = curl_multi_info_read(m_multi, &count)) {
        Transfer::OnFinished(message->easy_handle, message->data.result);
    }

    // Moved out before any completion runs, so that one which calls `Begin` does not disturb the
    // loop. They are destroyed when `Pump` returns.
    std::list<Transfer> ended;
    for (auto next = m_transfers.begin(); next != m_transfers.end();) {
        // Steps on first, as splicing puts the node into the other list.
        const auto transfer = next++;
        if (transfer->HasEnded()) ended.splice(ended.end(), m_transfers, transfer);
    }
    for (Transfer& transfer : ended) transfer.Complete();

    // No wait after a completion: `Fetch` may have its reply, and the worker may have new orders.
    if (ended.empty())
        curl_multi_poll(m_multi, nullptr, 0, m_transfers.empty() ? idleWaitMs : busyWaitMs, nullptr);
}

void HttpSession::Wake() {
    // A wake-up that comes before the wait is not lost: the next `curl_multi_poll` returns at
    // once.
    curl_multi_wakeup(m_multi);
}

void HttpSession::SetConnectionsPerHost(int limit) {
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
}

}  // namespace Platform
