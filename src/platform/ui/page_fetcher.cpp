/*
 * Fetches a page's files side by side and hands them over one at a time. Start gives each file a
 * slot in the mailbox and an Incoming that collects its bytes; the completion fills the slot, and
 * Next waits for a filled one, decodes it on the caller's thread and takes the body. The mutex
 * guards the slots but not m_urls and m_pending, so Start and Next must not run at the same time.
 * Room is charged to the budget before it is reserved.
 */
#include "platform/ui/page_fetcher.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/core/text_encoding.h"

namespace Platform::PageLoading {
namespace {

using namespace PageProtocol;

/// A file grows by pieces as large as what has come of it, within these; none of it is moved as it grows.
constexpr std::size_t smallestPiece = 16 << 10, largestPiece = 256 << 10;

/// Its first bytes, as many as a declaration of its encoding may be found in.
Bytes StartOf(const FileBody& body) {
    constexpr std::size_t looked = 1024;
    Bytes start;
    for (const Bytes& piece : body.pieces) {
        const std::size_t taken = std::min(piece.size(), looked - start.size());
        start.insert(start.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
        if (start.size() == looked) break;
    }
    return start;
}

bool IsPicture(ByteView start, std::string_view contentType) {
    // Either sign is enough, so a PNG sent under another type still counts.
    return AsText(start).starts_with("\x89PNG\r\n\x1a\n") || ToLower(Trim(contentType)).starts_with("image/");
}

/// Whether it is UTF-8 already, without a byte order mark or a byte that does not decode, so that decoding
/// it would change nothing.
bool IsPlainUtf8(const FileBody& body) {
    // `piece` and `at` mark the next raw byte, which the next decoded byte must equal. Text after
    // a dropped byte order mark is compared with the mark's own bytes, and a replaced byte differs
    // from its source, so both end the match.
    std::size_t piece = 0, at = 0;
    bool same = true;
    const auto compare = [&](std::string_view text) {
        for (const char decoded : text) {
            while (piece < body.pieces.size() && at == body.pieces[piece].size()) {
                ++piece;
                at = 0;
            }
            same =
                same && piece < body.pieces.size() && static_cast<char>(body.pieces[piece][at++]) == decoded;
        }
    };
    TextDecoder decoder(TextEncoding::Utf8);
    for (const Bytes& bytes : body.pieces) decoder.Decode(bytes, compare);
    decoder.Finish(compare);
    return same;
}

}  // namespace

std::size_t SizeOf(const std::shared_ptr<const FileBody>& body) {
    return body ? body->size : 0;
}

bool MayReach(AddressSpace from, const std::shared_ptr<const FileBody>& body) {
    return !body || MayReach(from, body->space);
}

void Incoming::Add(ByteView piece) {
    // Subtracted rather than added, so nothing can overflow: this test keeps m_body->size within
    // m_largest.
    if (piece.size() > m_largest - m_body->size)
        throw std::runtime_error(fmt::format("The file is longer than {} bytes", m_largest));
    while (!piece.empty()) {
        std::vector<Bytes>& pieces = m_body->pieces;
        if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
            // Pieces of 16, 16, 32 and 64 KB follow one another, up to 256 KB, and the last is cut
            // to what the limit still allows.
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
        // Within the reserved room, so the insertion does not reallocate the piece.
        const std::size_t taken = std::min(piece.size(), last.capacity() - last.size());
        last.insert(last.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
        m_body->size += taken;
        piece = piece.subspan(taken);
    }
}

// Leaves the bytes as they are for a picture, for plain UTF-8 and for an encoding that gets no
// decoder; otherwise the decoded text replaces them. If decoding fails, both are dropped.
void Incoming::Decode(FileKind kind, std::string_view contentType, std::size_t largestText) {
    const Bytes start = StartOf(*m_body);
    if (kind == FileKind::StyleSheetOrPicture && IsPicture(start, contentType)) return;
    const TextEncoding encoding = kind == FileKind::Document ? EncodingOfDocument(start, contentType)
                                                             : EncodingOfStyleSheet(start, contentType);
    if (encoding == TextEncoding::Utf8 && IsPlainUtf8(*m_body)) return;
    std::optional<TextDecoder> decoder;
    try {
        decoder.emplace(encoding);
    } catch (const std::runtime_error& error) {
        Log::Warning("the web view reads a file as UTF-8: {}", error.what());
        return;
    }
    // Charged as it grows, beside the bytes, which then go.
    Incoming text(largestText, m_budget);
    try {
        const auto add = [&](std::string_view piece) { text.Add(AsBytes(piece)); };
        for (const Bytes& piece : m_body->pieces) decoder->Decode(piece, add);
        decoder->Finish(add);
    } catch (const std::runtime_error& error) {
        // Add may have dropped it already; a second Drop gives back 0.
        text.Drop();
        Drop();
        throw std::runtime_error(fmt::format("{}, once decoded from {}", error.what(), NameOf(encoding)));
    }
    // Returns the charge for the raw bytes before m_body is replaced. The text's charge then moves
    // over with its body, leaving 0 behind, so it is not given back twice.
    Drop();
    m_body = std::move(text.m_body);
    m_charged = std::exchange(text.m_charged, 0);
}

// Must be the last call, as it leaves m_body empty, which Add, Decode and Drop all use. Here the
// charge goes back only for a failed file.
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

void Fetcher::Start(const std::string& url, std::size_t largest, AddressSpace reach, FileKind kind,
                    std::size_t largestText) {
    auto incoming = std::make_shared<Incoming>(largest, m_budget);
    std::size_t slot = 0;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        // The completion gets an index, not an address, as a later push_back may move the slots.
        slot = m_mailbox->slots.size();
        m_mailbox->slots.push_back({.kind = kind, .largestText = largestText});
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
            done.contentType = std::move(reply.contentType);
            // Next takes a set `incoming` as the sign that the slot is filled, so a failed
            // transfer sets it too.
            done.incoming = incoming;
            mailbox->arrived.notify_all();
        },
        m_cancel.get_token());
    // Kept in step with the slots: Next finds a file's url by its slot's index.
    m_urls.push_back(url);
}

std::optional<Fetcher::Arrival> Fetcher::Next(Deadline until) {
    std::unique_lock lock(m_mailbox->mutex);
    const auto slots = std::ref(m_mailbox->slots);
    std::size_t found = 0;
    const auto came = [&] {
        // Leaves `found` at the first slot that is filled but not taken, or at the slot count,
        // which means below that the time ran out.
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
    // All that is needed is taken out while the mutex is held, as the slot is not touched after
    // the unlock.
    const std::shared_ptr<Incoming> incoming = slot.incoming;
    Arrival arrival{.url = m_urls.at(found), .error = std::move(slot.error)};
    const std::string address = std::move(slot.address), contentType = std::move(slot.contentType);
    const FileKind kind = slot.kind;
    const std::size_t largestText = slot.largestText;
    // Decoding takes its time, in which the transfers still under way may end.
    lock.unlock();
    if (arrival.error.empty()) {
        try {
            incoming->Decode(kind, contentType, largestText);
        } catch (const std::runtime_error& error) {
            // To the caller a failed decoding looks like a failed transfer: an error and no body.
            arrival.error = error.what();
        }
    }
    // The space follows from the address in the reply, not from the url asked for.
    arrival.body = incoming->Take(!arrival.error.empty(), SpaceOfOrigin(address));
    return arrival;
}

}  // namespace Platform::PageLoading
