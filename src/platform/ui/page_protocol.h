// What a web view and its page renderer, a program of its own, say to each other over their channel. A
// message is a frame: its length as a little-endian u32, then its body. The renderer's side is not trusted:
// every length, size and count in an answer is checked against the request before anything is allocated.
// Any thread; one thread to an object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/net/ip_end_point.h"
#include "platform/ui/picture.h"
#include "platform/ui/rect.h"

namespace Platform::PageProtocol {

/// The renderer's first frame, once it is ready for a request.
inline constexpr std::string_view ready = "ready";

/// Beyond these an answer is refused, except that a missing file's address beyond `longestAddress` is left
/// out of it.
inline constexpr std::size_t mostMissingFiles = 64, longestAddress = 8192;
inline constexpr std::size_t mostWords = 100'000, longestWord = 4096, longestReason = 1024;
/// What a painting's words hold in all, as the view keeps them: twice the largest document, as a page's
/// text may come from its style sheets too. A renderer stops its words there, as its bitmap at its bound.
inline constexpr std::size_t mostWordBytes = 1 << 20;
/// The page and the files that the view fetches for it.
inline constexpr std::size_t largestRequest = 256 << 20;
/// How far a length in the page may reach, in CSS pixels.
inline constexpr float farthest = 1e6F;
/// What a painting's bitmap may hold, besides at most `Picture::maxSide` rows: a wide view gets fewer rows.
/// A page longer than its bitmap is cut there.
inline constexpr std::size_t largestBitmap = 16 << 20;

/// A file's body in the pieces that it arrived in: it grows without being moved, and goes to the renderer
/// from where it lies.
struct FileBody {
    std::vector<Bytes> pieces;
    std::size_t size = 0;
    /// Where the server that sent it stands: a page's own file tells what the page may reach.
    AddressSpace space = AddressSpace::Public;
};

/// Files by address, shared with whoever else holds them.
using SharedFiles = std::map<std::string, std::shared_ptr<const FileBody>>;

template <typename Files>
struct BasicRequest {
    std::string url;
    /// Bodies by address; an empty one stands for a file that could not be had.
    Files files;
    /// In CSS pixels.
    Vector2 viewSize;
    /// Pixels to a CSS pixel.
    float density = 1;
    /// Paint with the files at hand, rather than ask for those that are missing.
    bool final = false;
};

/// As the renderer reads it.
using Request = BasicRequest<std::map<std::string, Bytes>>;
/// As the view sends it: the files are not copied into it.
using SharedRequest = BasicRequest<SharedFiles>;

/// The pixels of the bitmap's rows for a request.
int BitmapWidth(const Request& request);
int BitmapWidth(const SharedRequest& request);
/// The most rows of a bitmap `width` pixels wide, within `largestBitmap`; for a width below 1, those of one
/// pixel.
int MostRows(int width);

/// One word of the page's text, which its bitmap shows: the view reads it out. Lengths are CSS pixels.
struct Word {
    std::string text;
    /// What it takes up on the page, within what clips it.
    Rect box;

    bool operator==(const Word&) const = default;
};

struct Painting {
    /// The page's height, in CSS pixels, up to what the bitmap holds.
    float height = 0;
    /// All that the page paints, from its top, `BitmapWidth` pixels wide and at most `MostRows` high.
    Picture bitmap{1, 1};
    /// At most `mostWords`, with at most `mostWordBytes` of text in all.
    std::vector<Word> words;
};

/// Exactly one of the three.
struct Answer {
    /// The http and https addresses that the page names and the request lacks, none longer than
    /// `longestAddress`: as decoded, perhaps none.
    std::vector<std::string> missingFiles;
    /// Why the page cannot be laid out.
    std::string refusal;
    std::optional<Painting> painting;
};

Bytes EncodeRequest(const Request& request);
/// The frame of `request`, the same bytes as `Frame(EncodeRequest(...))` of a copy: pieces to be written in
/// turn, which point into `head` and into the files' bodies, and are valid as long as both are. Throws
/// `std::runtime_error` for a request larger than `largestRequest`.
std::vector<ByteView> FrameRequest(const SharedRequest& request, Bytes& head);
/// Throws `std::runtime_error` for anything but a whole request.
Request DecodeRequest(ByteView body);

Bytes EncodeAnswer(const Answer& answer);
/// The largest body of an answer to `request`.
std::size_t LargestAnswer(const Request& request);
std::size_t LargestAnswer(const SharedRequest& request);
/// Puts at least one byte and at most `most` in `into`, and gives how many; throws if it cannot.
using Source = std::function<std::size_t(std::uint8_t* into, std::size_t most)>;
/// Asked once an answer says that it paints, with the count of its bitmap's pixels, and only then: the pixels
/// go into the room that it gives if that is large enough, else into room of their own. Memory that has been
/// written to already is the quicker to fill.
using Room = std::function<std::vector<std::uint32_t>(std::size_t pixels)>;
/// Throws `std::runtime_error` for anything but a whole answer that fits `request`.
Answer DecodeAnswer(ByteView body, const Request& request, const Room& room = {});
Answer DecodeAnswer(ByteView body, const SharedRequest& request, const Room& room = {});
/// The same, for an answer of `length` bytes read from `source` as it is decoded: a bitmap's pixels are read
/// straight into their own room, so that the answer costs its bitmap once. What `source` throws goes on.
Answer DecodeAnswer(std::size_t length, const Source& source, const SharedRequest& request,
                    const Room& room = {});

/// `url` with the bytes escaped that an address may not hold. What is escaped already stays as it is.
std::string EncodeUrl(std::string_view url);
/// Whether `url` is an http or https address: the only files that a renderer may ask for.
bool IsWebAddress(std::string_view url);

/// `body` with its length in front.
Bytes Frame(ByteView body);

}  // namespace Platform::PageProtocol
