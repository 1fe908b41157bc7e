/*
 * Turns requests and answers into bytes and back. Integers and floats go through `Writer` and
 * `Reader` in little-endian order, with no names or versions beside them, so the order of the
 * calls is the format: a field added to an encoder needs its read at the same place in the
 * decoder. `EncodeRequest` and `FrameRequest` write the same fields and must change together, with
 * `DecodeRequest`. An answer starts with its kind and is decoded against the request that it
 * answers, which sets the bitmap's width, the most rows and the addresses that may still be asked
 * for.
 */
#include "platform/ui/page_protocol.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/net/little_endian.h"

namespace Platform::PageProtocol {
namespace {

// The first byte of an answer. The numbers are part of the format, so both ends need the same
// ones; any other value makes `Decode` throw.
enum class Kind : std::uint8_t { Missing = 1, Refusal = 2, Painting = 3 };

// Marks a repeat in a run's tag, which leaves 31 bits for the run's length. A bitmap within
// `largestBitmap` has at most 4,194,304 pixels, so a length cannot reach this bit.
constexpr std::uint32_t repeatBit = 1U << 31;

/// What a word takes in an answer besides its text: its length and its box.
constexpr std::size_t wordFields = 4 + 16;
/// Room in an answer for all but the bitmap's pixels: the kind, the sizes and a run's tag, and the words.
constexpr std::size_t roomBesidesPixels = 64 + mostWords * wordFields + mostWordBytes;

// Appends to one growing buffer. It checks no bounds of the protocol: those are for its callers
// and for the reader at the other end.
class Writer {
public:
    template <std::integral T>
    void Integer(T value) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        WriteLittleEndian(std::span(m_bytes), at, value);
    }
    // The format has 32 bits for a size, and the cast keeps just the low ones, so a value has to
    // be below 2^32.
    void Size(std::size_t value) { Integer(static_cast<std::uint32_t>(value)); }
    void Float(float value) { Integer(std::bit_cast<std::uint32_t>(value)); }
    void Point(Vector2 point) {
        Float(point.x);
        Float(point.y);
    }
    void Box(const Rect& box) {
        Point({box.x, box.y});
        Point({box.width, box.height});
    }
    void Raw(ByteView bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // Shifting the lowest byte out first gives the same bytes on any machine: 0xff102030 goes as
    // 30 20 10 ff. `FromWire` is the other half.
    void Pixels(std::span<const std::uint32_t> pixels) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + pixels.size() * 4);
        std::uint8_t* out = m_bytes.data() + at;
        for (const std::uint32_t pixel : pixels) {
            for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<std::uint8_t>(pixel >> shift);
        }
    }
    void Blob(ByteView bytes) {
        Size(bytes.size());
        Raw(bytes);
    }
    void Text(std::string_view text) { Blob(AsBytes(text)); }

    std::size_t Length() const { return m_bytes.size(); }
    // Gives the buffer away, so it is the last call on a writer.
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

/// Every read is checked against what is left, and throws `std::runtime_error` beyond it. It reads the bytes
/// that it is given, or those of a source as they are wanted.
class Reader {
public:
    // Here the source stays null and nothing is unread, so `Left` is what the span holds. A read
    // beyond it throws in `Buffer` before the source would be called.
    explicit Reader(ByteView bytes) : m_rest(bytes) {}
    /// The next `length` bytes of `source`.
    Reader(std::size_t length, const Source& source) : m_source(&source), m_unread(length) {}

    template <std::integral T>
    T Integer() {
        return ReadLittleEndian<T>(Take(sizeof(T)));
    }
    /// At most `largest`.
    std::size_t Size(std::size_t largest, const char* what) {
        const std::uint32_t value = Integer<std::uint32_t>();
        if (value > largest)
            throw std::runtime_error(fmt::format("{} {} is more than {}", what, value, largest));
        return value;
    }
    /// Finite and at most `farthest` from 0.
    float Float(const char* what) {
        // The finite check comes first for NaN, which compares false with everything and would
        // pass the range check alone. 1e6 and -1e6 are both still accepted.
        const auto value = std::bit_cast<float>(Integer<std::uint32_t>());
        if (!std::isfinite(value) || std::abs(value) > farthest)
            throw std::runtime_error(fmt::format("{} {} is out of range", what, value));
        return value;
    }
    Vector2 Point(const char* what) {
        const float x = Float(what);
        return {x, Float(what)};
    }
    Rect Box(const char* what) {
        // Two points, corner then size, as `Writer::Box` puts them. A side of 0 is accepted.
        const Vector2 corner = Point(what), size = Point(what);
        if (size.x < 0 || size.y < 0) throw std::runtime_error(fmt::format("{} has a negative side", what));
        return {corner.x, corner.y, size.x, size.y};
    }
    ByteView Blob(std::size_t largest, const char* what) { return Take(Size(largest, what)); }
    std::string Text(std::size_t largest, const char* what) {
        return std::string(AsText(Blob(largest, what)));
    }
    /// Valid UTF-8, whatever was sent.
    std::string Words(std::size_t largest, const char* what) { return ReadAsUtf8(Blob(largest, what)); }

    /// Valid until the next read.
    ByteView Take(std::size_t count) {
        // Bytes at hand are given without a copy. With 10 at hand and 16 wanted, `Buffer` moves
        // the 10 to its front and receives at least 6 more behind them, so that the view is in one
        // piece.
        if (count > m_rest.size()) Buffer(count);
        const ByteView taken = m_rest.first(count);
        m_rest = m_rest.subspan(count);
        return taken;
    }
    /// Passes over `count` bytes, keeping no more of them than it reads ahead.
    void Skip(std::size_t count) {
        if (count > Left()) throw std::runtime_error("a message ends too early");
        while (count > 0) {
            // Refilled only once it is empty, so nothing passed over is kept. With nothing at hand
            // and a 64 KiB buffer, 100,000 bytes go as 65,536 and then 34,464; what the second
            // read brings beyond those stays for the next read.
            if (m_rest.empty()) Buffer(std::min(count, readAhead));
            const std::size_t passed = std::min(count, m_rest.size());
            m_rest = m_rest.subspan(passed);
            count -= passed;
        }
    }
    /// Into room of the caller's: straight from the source, but for what has been read ahead already.
    void Fill(std::uint8_t* into, std::size_t count) {
        if (count > Left()) throw std::runtime_error("a message ends too early");
        // What was read ahead comes before anything still in the source, so it has to be copied
        // out first. A reader over plain bytes gets all of `count` here, and the loop below does
        // not run.
        const std::size_t ahead = std::min(count, m_rest.size());
        std::copy_n(m_rest.begin(), ahead, into);
        m_rest = m_rest.subspan(ahead);
        for (std::size_t done = ahead; done < count;) done += Receive(into + done, count - done);
    }
    std::size_t Left() const { return m_rest.size() + m_unread; }
    void End() const {
        if (Left() > 0) throw std::runtime_error("a message goes on past its end");
    }

private:
    /// What is read ahead from a source at once, at most.
    static constexpr std::size_t readAhead = 64 << 10;

    std::size_t Receive(std::uint8_t* into, std::size_t most) {
        // Asking for no more than `m_unread` leaves whatever follows this message in the source. A
        // source that gives 0 would keep the loops in `Fill` and `Buffer` turning for ever, so
        // that ends the message.
        const std::size_t got = (*m_source)(into, std::min(most, m_unread));
        if (got == 0 || got > most) throw std::runtime_error("a message ends too early");
        m_unread -= got;
        return got;
    }
    /// Reads ahead until at least `count` bytes are at hand.
    void Buffer(std::size_t count) {
        if (count > Left()) throw std::runtime_error("a message ends too early");
        // Room for `count`, or for a full read ahead if the message has that much left: with 10
        // bytes kept, 16 wanted and 1,000 left, it is 1,000.
        const std::size_t kept = m_rest.size(), wanted = std::max(count, std::min(readAhead, Left()));
        // `m_rest` may point into `m_buffer`, so its bytes are copied to the larger buffer before
        // the old one is replaced. In the other branch they slide to the front of the same buffer,
        // where the two ranges may overlap, hence `memmove`.
        if (m_buffer.size() < wanted) {
            Bytes larger(wanted);
            std::ranges::copy(m_rest, larger.begin());
            m_buffer = std::move(larger);
        } else {
            std::memmove(m_buffer.data(), m_rest.data(), kept);
        }
        // Each receive may bring as much as the buffer holds, but the loop ends at `count`, so a
        // read does not wait for bytes that nobody has asked for yet.
        std::size_t filled = kept;
        while (filled < count) filled += Receive(m_buffer.data() + filled, m_buffer.size() - filled);
        m_rest = ByteView(m_buffer).first(filled);
    }

    const Source* m_source = nullptr;
    /// What the source has yet to give.
    std::size_t m_unread = 0;
    Bytes m_buffer;
    // The bytes at hand. After a read from a source they lie in `m_buffer`, so a copy of a reader
    // in use would still look into the first one's buffer; `Decode` is given a fresh one.
    ByteView m_rest;
};

// `longestWord` bounds the bytes as sent. The decoded text may be longer, which is why
// `ReadPainting` adds up the decoded sizes.
Word ReadWord(Reader& reader) {
    Word word;
    word.text = reader.Words(longestWord, "a word of");
    word.box = reader.Box("a word's box");
    return word;
}

/// A colour channel above its alpha is lowered to it, as a premultiplied pixel has none.
std::uint32_t Premultiplied(std::uint32_t pixel) {
    // 0x80ff2040 becomes 0x80802040: the red of 0xff is lowered to the alpha of 0x80, and the
    // others are below it already. An alpha of 0 gives 0.
    const std::uint32_t alpha = pixel >> 24;
    return alpha << 24 | std::min(pixel >> 16 & 0xff, alpha) << 16 | std::min(pixel >> 8 & 0xff, alpha) << 8 |
           std::min(pixel & 0xff, alpha);
}

/// Most of a page is flat colour, so the pixels go in runs: a tag with the top bit set repeats the one pixel
/// after it that many times, and one without it is followed by that many pixels.
void WritePixels(Writer& writer, std::span<const std::uint32_t> pixels) {
    // A repeat costs 8 bytes and may need a new tag of 4 for the literal run after it. Three equal
    // pixels take 12 bytes either way; four take 16 as they are and at most 12 as a repeat. So a
    // bitmap never takes more than its pixels and one tag, which `LargestAnswer` relies on.
    constexpr std::size_t shortestRepeat = 4;
    // Where the pixels that have been passed but not yet written begin.
    std::size_t literal = 0;
    const auto flush = [&](std::size_t end) {
        // `ReadPixels` refuses a run of 0, so an empty one must not be written.
        if (literal == end) return;
        writer.Size(end - literal);
        writer.Pixels(pixels.subspan(literal, end - literal));
    };
    // For the pixels A A B B B B B C, the two A's are too few and wait. At the B's, `flush(2)`
    // writes a tag of 2 and both A's, then come a repeat tag of 5 and one B. C goes out in the
    // last flush with a tag of 1.
    for (std::size_t i = 0; i < pixels.size();) {
        const std::uint32_t pixel = pixels[i];
        std::size_t same = 1;
        while (i + same < pixels.size() && pixels[i + same] == pixel) ++same;
        if (same < shortestRepeat) {
            i += same;
            continue;
        }
        flush(i);
        writer.Size(repeatBit | same);
        writer.Integer(pixel);
        i += same;
        literal = i;
    }
    flush(pixels.size());
}

/// A pixel as it came, little-endian, in this machine's order.
std::uint32_t FromWire(std::uint32_t pixel) {
    // `ReadPixels` copies the bytes straight into the integers, which is right as it stands on a
    // little-endian machine; a big-endian one has to swap them.
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(pixel);
    return pixel;
}

/// Into `pixels` if it has room for them all; else that room goes before one of the right size is made.
/// Memory is taken only as the pixels arrive, and a run of them is read straight into its place.
std::vector<std::uint32_t> ReadPixels(Reader& reader, std::size_t count, std::vector<std::uint32_t> pixels) {
    // Counted in pixels, so 256 KiB. `resize` writes zeros to a piece just before `Fill`
    // overwrites it, so a long run that breaks off has touched at most one piece beyond what
    // arrived.
    constexpr std::size_t piece = 64 << 10;
    if (pixels.capacity() < count) pixels = {};
    // The room may come with old pixels in it. Clearing keeps its capacity, and from here on the
    // vector's size is the count of pixels that have arrived.
    pixels.clear();
    pixels.reserve(count);
    while (pixels.size() < count) {
        const auto tag = reader.Integer<std::uint32_t>();
        // With 8 of 10 pixels there, a run of 2 is the longest accepted. As no run passes `left`,
        // the vector stays within what was reserved and its data does not move.
        const std::size_t run = tag & ~repeatBit, left = count - pixels.size();
        if (run == 0 || run > left)
            throw std::runtime_error(fmt::format("a run of {} pixels where {} are left", run, left));
        if ((tag & repeatBit) != 0) {
            pixels.insert(pixels.end(), run, Premultiplied(reader.Integer<std::uint32_t>()));
            continue;
        }
        for (std::size_t done = 0; done < run;) {
            const std::size_t at = pixels.size(), taken = std::min(run - done, piece);
            pixels.resize(at + taken);
            const std::span<std::uint32_t> arrived(pixels.data() + at, taken);
            reader.Fill(reinterpret_cast<std::uint8_t*>(arrived.data()), arrived.size_bytes());
            for (std::uint32_t& pixel : arrived) pixel = Premultiplied(FromWire(pixel));
            done += taken;
        }
    }
    return pixels;
}

template <typename Files>
Painting ReadPainting(Reader& reader, const BasicRequest<Files>& request, const Room& room) {
    Painting painting;
    painting.height = reader.Float("a page height of");
    const auto width = static_cast<int>(reader.Size(Picture::maxSide, "a bitmap width of"));
    const auto rows = static_cast<int>(reader.Size(Picture::maxSide, "a bitmap height of"));
    // The width has to be exactly the one that the request leads to, while the rows may be
    // anything from 1 to `MostRows`.
    if (width != BitmapWidth(request))
        throw std::runtime_error(
            fmt::format("a bitmap {} pixels wide for a view of {}", width, BitmapWidth(request)));
    if (rows > MostRows(width))
        throw std::runtime_error(
            fmt::format("a bitmap of {} rows where {} are allowed", rows, MostRows(width)));
    // The page's height in pixels may pass the bitmap by one row at most. With 600 rows at a
    // density of 2, a height of 300 passes (600 against 601) and one of 301 does not (602).
    if (rows < 1 || painting.height < 0 || painting.height * request.density > static_cast<float>(rows) + 1)
        throw std::runtime_error(
            fmt::format("a bitmap of {} rows for a page {} high", rows, painting.height));
    const std::size_t pixels = static_cast<std::size_t>(width) * rows;
    // `room` is asked only after both sides have been checked, so its count is at most 4,194,304.
    // Without one, `ReadPixels` starts from an empty vector and makes its own.
    painting.bitmap = Picture::FromPixels(
        width, rows, ReadPixels(reader, pixels, room ? room(pixels) : std::vector<std::uint32_t>()));

    // The count is checked against what the answer has left before room is made for it, and the text as it
    // is decoded, as bytes that are not UTF-8 grow.
    const std::size_t count = reader.Size(mostWords, "a count of words of");
    // Even an empty word takes `wordFields`, 20 bytes, so 1,000 bytes left can hold 50 words at
    // most.
    if (count > reader.Left() / wordFields)
        throw std::runtime_error(fmt::format("{} words in {} bytes", count, reader.Left()));
    painting.words.reserve(count);
    std::size_t text = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Word word = ReadWord(reader);
        text += word.text.size();
        if (text > mostWordBytes)
            throw std::runtime_error(fmt::format("words of more than {} bytes", mostWordBytes));
        painting.words.push_back(std::move(word));
    }
    return painting;
}

// Rounded up, so that a part of a pixel gets a column of its own: 333.5 at a density of 1.5 is
// 500.25, so 501, if `Picture::maxSide` allows it. A product that is not finite gives 1, as
// casting it to `int` would be undefined.
int Width(Vector2 viewSize, float density) {
    const float pixels = std::ceil(viewSize.x * density);
    return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 1.0F, float{Picture::maxSide})) : 1;
}

template <typename Files>
Answer Decode(std::size_t length, Reader reader, const BasicRequest<Files>& request, const Room& room) {
    // Checked before the first read, so with a source an answer that is too long is refused
    // without taking a byte of it.
    if (length > LargestAnswer(request)) throw std::runtime_error("an answer is too large");
    Answer answer;
    switch (static_cast<Kind>(reader.Integer<std::uint8_t>())) {
        case Kind::Missing: {
            const std::size_t count = reader.Size(mostMissingFiles, "a count of missing files of");
            if (count == 0) throw std::runtime_error("a list of missing files that is empty");
            for (std::size_t i = 0; i < count; ++i) {
                // One too long to be fetched is left out, as a file that cannot be had is.
                const std::size_t size = reader.Size(length, "an address of");
                // The size was read with the whole answer's length as its bound, so an address of
                // 9,000 bytes gets here and is passed over; a bound of `longestAddress` would have
                // thrown instead.
                if (size > longestAddress) {
                    reader.Skip(size);
                    continue;
                }
                std::string url(AsText(reader.Take(size)));
                // An address has to come in the form that `EncodeUrl` gives, so one with a bare
                // space is refused. So is one that the request has already, even with an empty
                // body: a file that could not be had is not asked for again.
                if (!IsWebAddress(url) || EncodeUrl(url) != url || request.files.contains(url))
                    throw std::runtime_error(fmt::format("an unexpected request for {}", EncodeUrl(url)));
                answer.missingFiles.push_back(std::move(url));
            }
            break;
        }
        case Kind::Refusal:
            answer.refusal = reader.Words(longestReason, "a reason of");
            if (answer.refusal.empty()) throw std::runtime_error("a refusal without a reason");
            break;
        case Kind::Painting:
            answer.painting = ReadPainting(reader, request, room);
            break;
        default:
            throw std::runtime_error("an answer of an unknown kind");
    }
    // Whatever the kind, bytes left over make the answer invalid.
    reader.End();
    return answer;
}

}  // namespace

int BitmapWidth(const Request& request) {
    return Width(request.viewSize, request.density);
}

int BitmapWidth(const SharedRequest& request) {
    return Width(request.viewSize, request.density);
}

// 16 MiB at 4 bytes a pixel is 4,194,304 pixels, so a width of 1,000 gets 4,194 rows, or
// `Picture::maxSide` if that is less.
int MostRows(int width) {
    const auto pixels = static_cast<std::size_t>(std::max(width, 1));
    return static_cast<int>(std::min<std::size_t>(Picture::maxSide, largestBitmap / 4 / pixels));
}

// The files go in the map's order, by address. Nothing is checked against `largestRequest` here.
Bytes EncodeRequest(const Request& request) {
    Writer writer;
    writer.Text(request.url);
    writer.Point(request.viewSize);
    writer.Float(request.density);
    writer.Integer<std::uint8_t>(request.final ? 1 : 0);
    writer.Size(request.files.size());
    for (const auto& [url, body] : request.files) {
        writer.Text(url);
        writer.Blob(body);
    }
    return writer.Take();
}

std::vector<ByteView> FrameRequest(const SharedRequest& request, Bytes& head) {
    // The fields, with each file's address and length, go in `head`; where each body goes is noted by the
    // length of `head` before it, as `head` may move while it grows.
    Writer writer;
    // Holds the place of the frame's length, which is known only once all the files have been
    // counted. These 4 bytes are not part of that length.
    writer.Size(0);
    writer.Text(request.url);
    writer.Point(request.viewSize);
    writer.Float(request.density);
    writer.Integer<std::uint8_t>(request.final ? 1 : 0);
    writer.Size(request.files.size());
    std::vector<std::size_t> ends;
    ends.reserve(request.files.size());
    std::size_t length = 0;
    for (const auto& [url, body] : request.files) {
        writer.Text(url);
        // A file that could not be had goes as one of 0 bytes, and `DecodeRequest` gives it an
        // empty body. For the others `size` has to be the sum of the pieces, as the length sent
        // comes from it and the bytes from them.
        writer.Size(body ? body->size : 0);
        ends.push_back(writer.Length());
        length += body ? body->size : 0;
    }
    head = writer.Take();
    length += head.size() - 4;
    if (length > largestRequest)
        throw std::runtime_error(
            fmt::format("a request of {} bytes is more than {}", length, largestRequest));
    WriteLittleEndian(std::span(head), 0, static_cast<std::uint32_t>(length));

    // Fields and bodies take turns. With two files whose fields end at 50 and 90, the pieces are
    // `head` from 0 to 50, the first body, `head` from 50 to 90, the second body, and an empty
    // rest. Without files that last piece is all of `head`. The map is walked in the same order as
    // above, so `ends` matches it.
    std::vector<ByteView> pieces;
    std::size_t from = 0;
    auto end = ends.begin();
    for (const auto& [url, body] : request.files) {
        pieces.push_back(ByteView(head).subspan(from, *end - from));
        from = *end++;
        if (!body) continue;
        for (const Bytes& piece : body->pieces) {
            if (!piece.empty()) pieces.emplace_back(piece);
        }
    }
    pieces.push_back(ByteView(head).subspan(from));
    return pieces;
}

Request DecodeRequest(ByteView body) {
    if (body.size() > largestRequest) throw std::runtime_error("a request is too large");
    Reader reader(body);
    Request request;
    request.url = reader.Text(longestAddress, "an address of");
    request.viewSize = reader.Point("a view size of");
    request.density = reader.Float("a density of");
    if (!(request.viewSize.x >= 1 && request.viewSize.y >= 1 && request.density > 0))
        throw std::runtime_error("a view without pixels");
    request.final = reader.Integer<std::uint8_t>() != 0;
    // A loose bound, but a false count does no more than run out of bytes: each file takes at
    // least the 8 of its two lengths, and nothing is reserved for the count.
    const std::size_t count = reader.Size(body.size(), "a count of files of");
    for (std::size_t i = 0; i < count; ++i) {
        std::string url = reader.Text(longestAddress, "an address of");
        const ByteView file = reader.Blob(body.size(), "a file of");
        // Copied, as the view points into `body` and the request may outlive it. If an address
        // comes twice, the later file replaces the earlier.
        request.files[std::move(url)] = Bytes(file.begin(), file.end());
    }
    reader.End();
    return request;
}

// A painting goes before a refusal, and a refusal before missing files, if more than one is set.
// Only the reason is shortened here; words and addresses go as they are, so they have to be within
// the bounds that `Decode` checks.
Bytes EncodeAnswer(const Answer& answer) {
    Writer writer;
    if (answer.painting) {
        const Painting& painting = *answer.painting;
        const Picture& bitmap = painting.bitmap;
        writer.Integer(static_cast<std::uint8_t>(Kind::Painting));
        writer.Float(painting.height);
        writer.Size(bitmap.Width());
        writer.Size(bitmap.Height());
        WritePixels(writer, {bitmap.Data(), static_cast<std::size_t>(bitmap.Width()) * bitmap.Height()});
        writer.Size(painting.words.size());
        for (const Word& word : painting.words) {
            writer.Text(word.text);
            writer.Box(word.box);
        }
    } else if (!answer.refusal.empty()) {
        writer.Integer(static_cast<std::uint8_t>(Kind::Refusal));
        // The cut is by bytes and may split a character; `Reader::Words` makes valid UTF-8 of it
        // at the other end.
        writer.Text(answer.refusal.substr(0, longestReason));
    } else {
        // An answer with nothing set ends up here too, with a count of 0, which `Decode` refuses.
        writer.Integer(static_cast<std::uint8_t>(Kind::Missing));
        writer.Size(answer.missingFiles.size());
        for (const std::string& url : answer.missingFiles) writer.Text(url);
    }
    return writer.Take();
}

// For a bitmap 1,000 pixels wide with 4,194 rows, that is 16,776,000 bytes of pixels and 3,048,640
// for the rest.
std::size_t LargestAnswer(const Request& request) {
    const int width = BitmapWidth(request);
    return static_cast<std::size_t>(width) * MostRows(width) * 4 + roomBesidesPixels;
}

std::size_t LargestAnswer(const SharedRequest& request) {
    const int width = BitmapWidth(request);
    return static_cast<std::size_t>(width) * MostRows(width) * 4 + roomBesidesPixels;
}

Answer DecodeAnswer(ByteView body, const Request& request, const Room& room) {
    return Decode(body.size(), Reader(body), request, room);
}

Answer DecodeAnswer(ByteView body, const SharedRequest& request, const Room& room) {
    return Decode(body.size(), Reader(body), request, room);
}

// Reads no more than `length` bytes from `source`, which has to outlive the call only.
Answer DecodeAnswer(std::size_t length, const Source& source, const SharedRequest& request,
                    const Room& room) {
    return Decode(length, Reader(length, source), request, room);
}

std::string EncodeUrl(std::string_view url) {
    constexpr std::string_view forbidden = "\"<>\\^`{|}";
    std::string encoded;
    // The bytes are unsigned, so those of 0x80 and above count as beyond 0x7f and are escaped one
    // by one: é in UTF-8 becomes %C3%A9. A percent sign is let through, so encoding a second time
    // changes nothing, and `Decode` can compare an address with its encoded form.
    for (const std::uint8_t byte : AsBytes(Trim(url))) {
        const auto character = static_cast<char>(byte);
        const bool allowed = byte > ' ' && byte < 0x7f && forbidden.find(character) == forbidden.npos;
        encoded += allowed ? std::string(1, character) : fmt::format("%{:02X}", byte);
    }
    return encoded;
}

// The scheme may be in capitals. Nothing after the two slashes is looked at.
bool IsWebAddress(std::string_view url) {
    const std::string lower = ToLower(url);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// The length counts the body alone: the 5 bytes of `ready` make a frame of 9, which starts 05 00
// 00 00.
Bytes Frame(ByteView body) {
    Bytes frame(4);
    WriteLittleEndian(std::span(frame), 0, static_cast<std::uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace Platform::PageProtocol
