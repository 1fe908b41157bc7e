// The files of a page as the renderer's worker fetches them: what the page may still take of its budget,
// each file as its bytes arrive, and the fetches that bring them, from what the page's own address may
// reach. Internal to the page renderer. `Budget` is for any thread, `Incoming` for the HTTP client's, and
// `Fetcher` for the worker's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/net/http_client.h"
#include "platform/net/ip_end_point.h"
#include "platform/ui/page_loading.h"
#include "platform/ui/page_protocol.h"
#include "platform/ui/page_renderer.h"

namespace Platform::PageLoading {

std::size_t SizeOf(const std::shared_ptr<const PageProtocol::FileBody>& body);

/// A file that could not be had holds nothing of anybody's.
bool MayReach(AddressSpace from, const std::shared_ptr<const PageProtocol::FileBody>& body);

/// What a page's files may still take of `PageRenderer::pageBudget`. Any thread.
class Budget {
public:
    bool Take(std::size_t bytes) {
        std::size_t left = m_left.load();
        do {
            if (bytes > left) return false;
        } while (!m_left.compare_exchange_weak(left, left - bytes));
        return true;
    }
    void Give(std::size_t bytes) { m_left += bytes; }

private:
    std::atomic<std::size_t> m_left{PageRenderer::pageBudget};
};

/// What a file is to the page. The page's own is its document; the renderer names style sheets and pictures
/// alike, so a file that is not a picture (by its Content-Type, image/…, or a PNG's signature) is read as a
/// style sheet.
enum class FileKind { Document, StyleSheetOrPicture };

/// A file as its bytes arrive, on the HTTP client's thread. The room made for them is charged to the page's
/// budget; a file that would pass it, or `largest`, ends its transfer.
class Incoming {
public:
    Incoming(std::size_t largest, std::shared_ptr<Budget> budget)
        : m_largest(largest), m_budget(std::move(budget)) {}

    void Add(ByteView piece);

    /// Once its transfer has ended, and before `Take`: a document's or a style sheet's text, decoded to
    /// UTF-8 from the encoding that it declares (platform/core/text_encoding.h), takes the place of its
    /// bytes, and of their room in the budget; one in UTF-8 already stays as it came. Pictures stay as they
    /// came. Throws `std::runtime_error` for a text longer than `largestText` once decoded, or past the
    /// budget, and then holds nothing.
    void Decode(FileKind kind, std::string_view contentType, std::size_t largestText);

    /// Once its transfer has ended: the file, sent from `space`, or nothing for one that failed, whose room
    /// goes back to the budget.
    std::shared_ptr<const PageProtocol::FileBody> Take(bool failed, AddressSpace space);

private:
    void Drop();

    std::shared_ptr<PageProtocol::FileBody> m_body = std::make_shared<PageProtocol::FileBody>();
    std::size_t m_largest;
    std::size_t m_charged = 0;
    std::shared_ptr<Budget> m_budget;
};

/// Files fetched at once, each handed over as it comes, over connections of their own, so that a page's
/// server cannot spoil one that the launcher's other exchanges reuse. On the worker; the transfers end when
/// it is stopped, and when this goes.
class Fetcher {
public:
    struct Arrival {
        std::string url;
        /// Nothing for a file that could not be had.
        std::shared_ptr<const PageProtocol::FileBody> body;
        std::string error;
    };

    Fetcher(HttpClient& http, std::shared_ptr<Budget> budget, std::stop_token stop,
            const PageRenderer::Limits& limits)
        : m_http(http), m_budget(std::move(budget)), m_stop(std::move(stop)), m_limits(limits) {}
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;
    ~Fetcher() { m_cancel.request_stop(); }

    /// Only from addresses that `reach` allows. A text is decoded once it has come, within `largestText`.
    void Start(const std::string& url, std::size_t largest, AddressSpace reach, FileKind kind,
               std::size_t largestText);

    std::size_t Pending() const { return m_pending; }

    /// The next file that has come or failed, or nothing if none has by `until`. Throws `Stopped`.
    std::optional<Arrival> Next(Deadline until);

private:
    struct Slot {
        std::shared_ptr<Incoming> incoming;
        std::string error;
        /// Of the server that sent it.
        std::string address;
        std::string contentType;
        FileKind kind = FileKind::StyleSheetOrPicture;
        std::size_t largestText = 0;
        bool taken = false;
    };
    /// Ends the transfers when the worker is stopped.
    struct Cancel {
        void operator()() const { source->request_stop(); }
        std::stop_source* source;
    };
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable_any arrived;
        /// Their places do not move as more are added.
        std::deque<Slot> slots;
    };

    HttpClient& m_http;
    std::shared_ptr<Budget> m_budget;
    std::stop_token m_stop;
    const PageRenderer::Limits& m_limits;
    std::stop_source m_cancel;
    std::stop_callback<Cancel> m_cancelled{m_stop, Cancel{&m_cancel}};
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    std::vector<std::string> m_urls;
    std::size_t m_pending = 0;
};

}  // namespace Platform::PageLoading
