#include "platform/ui/page_fetcher.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace Platform::PageLoading {
namespace {

using namespace PageProtocol;

/// A file grows by pieces as large as what has come of it, within these; none of it is moved as it grows.
constexpr std::size_t smallestPiece = 16 << 10, largestPiece = 256 << 10;

}  // namespace

std::size_t SizeOf(const std::shared_ptr<const FileBody>& body) {
    return body ? body->size : 0;
}

bool MayReach(AddressSpace from, const std::shared_ptr<const FileBody>& body) {
    return !body || MayReach(from, body->space);
}

void Incoming::Add(ByteView piece) {
    if (piece.size() > m_largest - m_body->size)
        throw std::runtime_error(fmt::format("The file is longer than {} bytes", m_largest));
    while (!piece.empty()) {
        std::vector<Bytes>& pieces = m_body->pieces;
        if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
            const std::size_t room =
                std::min(std::clamp(m_body->size, smallestPiece, largestPiece), m_largest - m_body->size);
            if (!m_budget->Take(room)) {
                // What it took goes back at once, for the files that are still coming.
                Drop();
                throw std::runtime_error(fmt::format("The page's files would take more than {} MB",
                                                     PageRenderer::pageBudget >> 20));
            }
            m_charged += room;
            pieces.emplace_back().reserve(room);
        }
        Bytes& last = pieces.back();
        const std::size_t taken = std::min(piece.size(), last.capacity() - last.size());
        last.insert(last.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
        m_body->size += taken;
        piece = piece.subspan(taken);
    }
}

std::shared_ptr<const FileBody> Incoming::Take(bool failed, AddressSpace space) {
    if (failed) {
        Drop();
        return nullptr;
    }
    m_body->space = space;
    return std::move(m_body);
}

void Incoming::Drop() {
    m_budget->Give(std::exchange(m_charged, 0));
    m_body->pieces = {};
    m_body->size = 0;
}

void Fetcher::Start(const std::string& url, std::size_t largest, AddressSpace reach) {
    auto incoming = std::make_shared<Incoming>(largest, m_budget);
    std::size_t slot = 0;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        slot = m_mailbox->slots.size();
        m_mailbox->slots.emplace_back();
    }
    ++m_pending;
    // The completion makes no room of its own, so that its news cannot be lost for want of memory.
    m_http.Send(
        {.url = url,
         .timeout = m_limits.file,
         .stallTimeout = m_limits.fileStall,
         .reach = reach,
         .ownConnection = true,
         .onBody = [incoming](int /*status*/, ByteView piece) { incoming->Add(piece); }},
        [mailbox = m_mailbox, slot, incoming](HttpReply reply) {
            const std::lock_guard lock(mailbox->mutex);
            Slot& done = mailbox->slots[slot];
            done.error = std::move(reply.error);
            done.address = std::move(reply.address);
            done.incoming = incoming;
            mailbox->arrived.notify_all();
        },
        m_cancel.get_token());
    m_urls.push_back(url);
}

std::optional<Fetcher::Arrival> Fetcher::Next(Deadline until) {
    std::unique_lock lock(m_mailbox->mutex);
    const auto slots = std::ref(m_mailbox->slots);
    std::size_t found = 0;
    const auto came = [&] {
        for (found = 0; found < slots.get().size(); ++found) {
            const Slot& slot = slots.get()[found];
            if (slot.incoming && !slot.taken) return true;
        }
        return false;
    };
    m_mailbox->arrived.wait_until(lock, m_stop, until, came);
    if (m_stop.stop_requested()) throw Stopped();
    if (found == slots.get().size()) return std::nullopt;
    Slot& slot = slots.get()[found];
    slot.taken = true;
    --m_pending;
    const bool failed = !slot.error.empty();
    return Arrival{.url = m_urls.at(found),
                   .body = slot.incoming->Take(failed, SpaceOf(slot.address)),
                   .error = std::move(slot.error)};
}

}  // namespace Platform::PageLoading
