/*
 * Encodes requests and answers, decodes them again, and gives DecodeAnswer bodies that are wrong
 * in one place. Body writes an answer field by field, and Painted, AddWord and WordsOf build on
 * it, so their fields must come in the order in which the decoder reads them: kind, page height,
 * bitmap width, rows, pixels, word count, words. The kind is 3 for a painting, 1 for missing files
 * and 2 for a refusal. An answer is decoded against a request, whose view, density and files limit
 * what it may hold, so the numbers in the cases depend on the request they are used with.
 */
#include "platform/ui/page_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "failing_allocations.h"
#include "platform/net/little_endian.h"

using namespace Platform;
using namespace PageProtocol;
using Testing::LargeBlocks;

namespace {

// At density 2 a view 10 wide allows a bitmap 20 wide, and a page 3 high needs 6 rows: the
// defaults of Painted follow from this. The page's own address is among the files, so an answer
// that calls it missing is refused.
const Request request{
    .url = "http://host/page", .files = {{"http://host/page", {}}}, .viewSize = {10, 20}, .density = 2};

/// An answer written field by field, so that each can be made wrong.
struct Body {
    template <std::integral T>
    Body& Int(T value) {
        // The type argument fixes the width of the field: Int<std::uint8_t>(3) adds one byte,
        // while a plain 3 would add as many as an int has.
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        WriteLittleEndian(std::span(bytes), at, value);
        return *this;
    }
    // Takes 64 bits so that sizes and products can be passed without a cast; the low 32 are kept.
    Body& U32(std::uint64_t value) { return Int(static_cast<std::uint32_t>(value)); }
    Body& Float(float value) { return Int(std::bit_cast<std::uint32_t>(value)); }
    Body& Text(std::string_view text) {
        // The length comes first and counts bytes, not characters, so "word" takes 4 + 4 bytes.
        U32(text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Body& Zeros(std::size_t count) {
        bytes.resize(bytes.size() + count);
        return *this;
    }
    Bytes bytes;
};

/// A painting of `rows` rows for `request`, with its words still to come.
Body Painted(float height = 3, std::uint64_t width = 20, std::uint64_t rows = 6) {
    // The pixels come as one stretch: its length with the top bit clear, then 4 bytes for each
    // pixel, so by default 20 * 6 = 120 and 480 zero bytes. With the top bit set, the length would
    // be that of a run, followed by a single pixel to repeat. The chained calls return a
    // reference, so without std::move the body would be copied.
    return std::move(Body()
                         .Int<std::uint8_t>(3)
                         .Float(height)
                         .U32(width)
                         .U32(rows)
                         .U32(width * rows)
                         .Zeros(width * rows * 4));
}

/// One word, with its box.
Body AddWord(Body body, float x = 1, float width = 8) {
    return std::move(body.Text("word").Float(x).Float(2).Float(width).Float(1));
}

TEST(PageProtocolTest, RequestsAndAnswersArriveWhole) {
    Request sent = request;
    sent.files["http://host/a.png"] = {1, 2, 3};
    sent.final = true;
    const Request received = DecodeRequest(EncodeRequest(sent));
    EXPECT_EQ(received.files, sent.files);
    EXPECT_EQ(received.viewSize, sent.viewSize);
    EXPECT_TRUE(received.final);

    // Runs of one colour and stretches of many.
    std::vector<std::uint32_t> pixels(120, 0xff102030);
    // Gives the even places from 40 to 98 colours of their own, with the background between them.
    // The encoder thus meets a run of 40, a stretch in which no two neighbours are alike, and a
    // run of 21 from 99 to the end.
    for (std::uint32_t i = 0; i < 30; ++i) pixels[40 + i * 2] = 0xff000000 | i;
    const Picture bitmap = Picture::FromPixels(20, 6, pixels);
    Painting painting{.height = 3, .bitmap = bitmap};
    const Word word{.text = "新版", .box = {1.5F, 0.25F, 8, 2}};
    painting.words.push_back(word);
    const Answer answer = DecodeAnswer(EncodeAnswer({.painting = std::move(painting)}), request);
    ASSERT_TRUE(answer.painting);
    EXPECT_EQ(answer.painting->bitmap, bitmap);
    EXPECT_THAT(answer.painting->words, testing::ElementsAre(word));

    EXPECT_EQ(DecodeAnswer(EncodeAnswer({.missingFiles = {"https://host/a.css"}}), request).missingFiles,
              std::vector<std::string>{"https://host/a.css"});
    EXPECT_EQ(DecodeAnswer(EncodeAnswer({.refusal = "too deep"}), request).refusal, "too deep");
}

TEST(PageProtocolTest, ARequestIsFramedFromItsSharedFilesAsFromACopy) {
    const auto body = [](std::vector<Bytes> pieces) {
        auto file = std::make_shared<FileBody>();
        // The size is kept beside the pieces and has to be their sum; the empty piece among those
        // below must not disturb the framing.
        for (const Bytes& piece : pieces) file->size += piece.size();
        file->pieces = std::move(pieces);
        return file;
    };
    const SharedRequest shared{.url = "http://host/page",
                               .files = {{"http://host/page", body({{'<', 'p'}, {}, {'>'}})},
                                         {"http://host/a.png", body({{1}, {2, 3}})},
                                         {"http://host/absent.png", nullptr},
                                         {"http://host/empty.css", body({})}},
                               .viewSize = {10, 20},
                               .density = 2,
                               .final = true};
    Request copy{.url = shared.url, .viewSize = shared.viewSize, .density = shared.density, .final = true};
    for (const auto& [url, file] : shared.files) {
        // This makes the entry even when the file is null, so an absent file is expected to be
        // framed just like an empty one.
        Bytes& bytes = copy.files[url];
        if (file) {
            for (const Bytes& piece : file->pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
    }
    Bytes head;
    Bytes framed;
    for (const ByteView piece : FrameRequest(shared, head))
        framed.insert(framed.end(), piece.begin(), piece.end());
    EXPECT_EQ(framed, Frame(EncodeRequest(copy)));

    SharedRequest large = shared;
    // The size alone is set and no piece is there, so the request must be refused by the announced
    // size. The file by itself takes up the whole limit, and the addresses and other fields go
    // beyond it.
    large.files["http://host/large"] = std::make_shared<FileBody>(FileBody{.size = largestRequest});
    EXPECT_THROW(FrameRequest(large, head), std::runtime_error);
}

/// `count` words of `text`, after a painting's pixels.
Body WordsOf(std::size_t count, const std::string& text) {
    Body body = Painted().U32(count);
    for (std::size_t i = 0; i < count; ++i) body.Text(text).Float(1).Float(2).Float(8).Float(1);
    return body;
}

TEST(PageProtocolTest, RefusesWhatDoesNotFitTheRequestBeforeMakingRoomForIt) {
    const auto words = [](std::uint64_t count) { return Painted().U32(count); };
    const std::string longest(longestWord, 'a');
    // Most cases start from a valid beginning and break one field. A page 5 high needs 10 rows at
    // density 2, but Painted gives 6; the run of 121 is one pixel more than 20 * 6. Where a count
    // or length is announced and nothing follows, the decoder must notice that the body is too
    // short for it.
    const std::pair<const char*, std::function<Body()>> cases[] = {
        {"an empty body", [] { return Body(); }},
        {"an unknown kind", [] { return Body().Int<std::uint8_t>(9); }},
        {"a bitmap wider than the view", [] { return Painted(3, 21).U32(0); }},
        {"2^31 rows", [] { return Body().Int<std::uint8_t>(3).Float(3).U32(20).U32(1U << 31); }},
        {"no rows", [] { return Body().Int<std::uint8_t>(3).Float(0).U32(20).U32(0); }},
        {"fewer pixels than announced",
         [] { return Body().Int<std::uint8_t>(3).Float(3).U32(20).U32(6).U32(120).Zeros(9); }},
        {"a run beyond the bitmap",
         [] { return Body().Int<std::uint8_t>(3).Float(3).U32(20).U32(6).U32(0x80000000U | 121).U32(0); }},
        {"a run of no pixels", [] { return Body().Int<std::uint8_t>(3).Float(3).U32(20).U32(6).U32(0); }},
        {"a page higher than its bitmap", [] { return Painted(5).U32(0); }},
        {"a page height that is no number",
         [] { return Painted(std::numeric_limits<float>::quiet_NaN()).U32(0); }},
        {"more words than allowed", [&] { return words(mostWords + 1); }},
        {"words that are not there", [&] { return words(1000); }},
        {"a word of 4 GB", [&] { return words(1).U32(0xffffffff); }},
        {"a box of negative width", [&] { return AddWord(words(1), 1, -8); }},
        {"an endless place", [&] { return AddWord(words(1), std::numeric_limits<float>::infinity()); }},
        {"a byte beyond the end", [&] { return AddWord(words(1)).Int<std::uint8_t>(0); }},
        {"more than 1 MB of words in all", [&] { return WordsOf(mostWordBytes / longestWord + 1, longest); }},
        // Each byte that is not UTF-8 is read as U+FFFD, three bytes: 1 MB as kept, from 344 KB sent.
        {"bytes that are read as more than 1 MB",
         [&] { return WordsOf(mostWordBytes / longestWord / 3 + 1, std::string(longestWord, '\xff')); }},
        {"no missing files", [] { return Body().Int<std::uint8_t>(1).U32(0); }},
        {"a million missing files", [] { return Body().Int<std::uint8_t>(1).U32(1'000'000); }},
        {"a local file", [] { return Body().Int<std::uint8_t>(1).U32(1).Text("file:///etc/passwd"); }},
        {"a file that was sent", [] { return Body().Int<std::uint8_t>(1).U32(1).Text("http://host/page"); }},
        {"an address that is not escaped",
         [] { return Body().Int<std::uint8_t>(1).U32(1).Text("http://a b"); }},
        {"a refusal without a reason", [] { return Body().Int<std::uint8_t>(2).U32(0); }},
        {"an address longer than the answer",
         [] { return Body().Int<std::uint8_t>(1).U32(1).U32(20).Text("http://host/a"); }},
        {"an address of 4 GB", [] { return Body().Int<std::uint8_t>(1).U32(1).U32(0xffffffff); }},
    };
    for (const auto& [name, body] : cases)
        EXPECT_THROW(DecodeAnswer(body().bytes, request), std::runtime_error) << name;

    // The same builders without a fault are accepted, so the refusals above come from the faults.
    // The next check fills the word limit with as many of the longest words as fit, where one more
    // was refused.
    EXPECT_EQ(DecodeAnswer(AddWord(words(1)).bytes, request).painting->words.size(), 1U);
    EXPECT_EQ(
        DecodeAnswer(WordsOf(mostWordBytes / longestWord, longest).bytes, request).painting->words.size(),
        mostWordBytes / longestWord);
    EXPECT_THROW(DecodeAnswer(Bytes(LargestAnswer(request) + 1), request), std::runtime_error);

    // A wide view's bitmap has fewer rows than a narrow one's.
    const Request wide{.url = request.url, .files = request.files, .viewSize = {2048, 20}, .density = 2};
    // One run covers the whole bitmap, so even 4096 * 1024 pixels take a few bytes: the length
    // with its top bit set, one pixel, and then a word count of 0. The page needs 20 rows; a
    // bitmap may have more than that.
    const auto flat = [](std::uint64_t rows) {
        return Body()
            .Int<std::uint8_t>(3)
            .Float(10)
            .U32(4096)
            .U32(rows)
            .U32(0x80000000U | (4096 * rows))
            .U32(0)
            .U32(0);
    };
    // For the wide bitmaps the product is fixed: 4096 * 1024 and 8192 * 512 are both 4194304
    // pixels. Narrow ones are held by the longest side instead, and widths of 0 and below get that
    // same limit rather than a division by zero.
    for (const auto& [width, rows] : {std::pair{4096, 1024},
                                      {8192, 512},
                                      {1, Picture::maxSide},
                                      {0, Picture::maxSide},
                                      {-1, Picture::maxSide}})
        EXPECT_EQ(MostRows(width), rows) << width;
    EXPECT_EQ(DecodeAnswer(flat(1024).bytes, wide).painting->bitmap.Height(), 1024);
    EXPECT_THROW(DecodeAnswer(flat(1025).bytes, wide), std::runtime_error);
}

TEST(PageProtocolTest, AMissingFilesAddressTooLongToFetchIsLeftOutAndTheRestTaken) {
    const std::string longest = "http://host/" + std::string(longestAddress - 12, 'a');
    const std::string tooLong = longest + "a";
    const auto decoded = [](const std::vector<std::string>& urls) {
        return DecodeAnswer(EncodeAnswer({.missingFiles = urls}), request).missingFiles;
    };
    EXPECT_THAT(decoded({"http://host/a.png", tooLong, longest, "http://host/b.css"}),
                testing::ElementsAre("http://host/a.png", longest, "http://host/b.css"));
    // Leaving out the last address gives an empty list and no error, unlike an answer that
    // announces 0 missing files, which is refused.
    EXPECT_THAT(decoded({tooLong}), testing::IsEmpty());

    // One as long as the answer may be is passed over as it is read, not kept.
    const Bytes body = EncodeAnswer({.missingFiles = {std::string(2 << 20, 'a'), "http://host/a.png"}});
    std::size_t read = 0;
    // Gives at most what is asked for and at the end 0, as reading from a stream would.
    const Source source = [&](std::uint8_t* into, std::size_t most) {
        const std::size_t count = std::min(most, body.size() - read);
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(read), count, into);
        read += count;
        return count;
    };
    // Made after the body, so that the 2 MB already held there are not counted. An address kept
    // whole while decoding would need a block above this limit and show in the peak.
    const LargeBlocks blocks(1 << 20);
    const SharedRequest shared{.url = request.url, .viewSize = request.viewSize, .density = request.density};
    EXPECT_THAT(DecodeAnswer(body.size(), source, shared).missingFiles,
                testing::ElementsAre("http://host/a.png"));
    EXPECT_EQ(blocks.Peak(), 0U);
}

TEST(PageProtocolTest, ABitmapIsReadFromTheChannelStraightIntoItsRoom) {
    // Noise, which no run shortens, 1000 pixels wide.
    constexpr int width = 1000, rows = 400;
    // 500 by 200 at density 2 allows exactly the 1000 by 400 pixels of the bitmap.
    const SharedRequest wide{.url = "http://host/page", .viewSize = {500, 200}, .density = 2};
    // The fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * rows);
    // Full alpha, so that no channel lies above it and is lowered in decoding, which would make
    // the comparison fail.
    for (std::uint32_t& pixel : pixels) pixel = 0xff000000 | (random() & 0xffffff);
    // 400000 pixels make 1600000 bytes. Taken here because the vector is moved away on the next
    // line.
    const std::size_t bytes = pixels.size() * 4;
    const Picture bitmap = Picture::FromPixels(width, rows, std::move(pixels));
    Painting painting{.height = 200, .bitmap = bitmap, .words = {{.text = "news", .box = {1, 2, 30, 10}}}};
    const Bytes body = EncodeAnswer({.painting = std::move(painting)});

    for (const bool roomGiven : {true, false}) {
        std::vector<std::uint32_t> room(roomGiven ? bitmap.Width() * bitmap.Height() : 0);
        // The addresses are noted before the room is given away; moving a vector keeps its block,
        // so they still hold afterwards. Without a room both are equal and no read counts as going
        // into it.
        const auto first = reinterpret_cast<std::uintptr_t>(room.data()), last = first + room.size() * 4;
        // In pieces, as a socket gives them.
        std::size_t read = 0, intoRoom = 0;
        const Source source = [&](std::uint8_t* into, std::size_t most) {
            const std::size_t count = std::min({most, body.size() - read, std::size_t{100'000}});
            std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(read), count, into);
            read += count;
            const auto at = reinterpret_cast<std::uintptr_t>(into);
            if (at >= first && at < last) intoRoom += count;
            return count;
        };
        std::vector<std::size_t> asked;
        // Hands the vector over by moving it, so it can serve one call. Each call is noted, and
        // the check below expects exactly one, for 400000 pixels.
        const Room given = [&](std::size_t pixels) {
            asked.push_back(pixels);
            return std::move(room);
        };
        // Made after the room, which is therefore not counted. Half a bitmap is the limit, so
        // small buffers pass unseen, while a bitmap or a second copy of one would show.
        const LargeBlocks blocks(bytes / 2);
        const Answer answer = DecodeAnswer(body.size(), source, wide, given);
        ASSERT_TRUE(answer.painting) << roomGiven;
        // Once the answer has said how large its bitmap is.
        EXPECT_THAT(asked, testing::ElementsAre(bitmap.Width() * bitmap.Height())) << roomGiven;
        EXPECT_EQ(answer.painting->bitmap, bitmap) << roomGiven;
        EXPECT_THAT(answer.painting->words, testing::SizeIs(1)) << roomGiven;
        EXPECT_EQ(read, body.size()) << roomGiven;
        if (roomGiven) {
            // All but what was read ahead with the head goes there from the source itself.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(answer.painting->bitmap.Data()), first);
            // At least 1440000 of the 1600000 bytes must be written there directly; the rest
            // leaves space for what was read ahead.
            EXPECT_GT(intoRoom, bytes * 9 / 10);
            EXPECT_EQ(blocks.Peak(), 0U);
        } else {
            // Exactly one block of the bitmap's size: a copy held beside it would raise the peak.
            EXPECT_EQ(blocks.Peak(), bytes);
        }
    }

    // An answer that does not paint asks for no room.
    const Room unwanted = [](std::size_t) -> std::vector<std::uint32_t> { throw std::logic_error("room"); };
    // The room throws if it is called, so a result at all shows that it was not.
    EXPECT_EQ(DecodeAnswer(EncodeAnswer({.refusal = "too deep"}), wide, unwanted).refusal, "too deep");
    EXPECT_THAT(
        DecodeAnswer(EncodeAnswer({.missingFiles = {"http://host/a.css"}}), wide, unwanted).missingFiles,
        testing::SizeIs(1));

    // What the source throws goes on; one that ends early is a message cut short.
    const Source failing = [](std::uint8_t*, std::size_t) -> std::size_t { throw std::logic_error("cut"); };
    // The two kinds of exception tell the cases apart: the source's own logic_error arrives
    // unchanged, while the decoder itself reports a short message as a runtime_error.
    EXPECT_THROW(DecodeAnswer(body.size(), failing, wide), std::logic_error);
    const Source ended = [](std::uint8_t*, std::size_t) { return std::size_t{0}; };
    EXPECT_THROW(DecodeAnswer(body.size(), ended, wide), std::runtime_error);
}

// The body holds one row of 20 pixels, as a page 0.5 high needs at density 2: the pixel under
// test, 19 empty ones and no words.
TEST(PageProtocolTest, ColourChannelsAboveTheirAlphaAreLowered) {
    // Premultiplied, so a channel above its alpha is no colour at all.
    const Body body =
        Body().Int<std::uint8_t>(3).Float(0.5F).U32(20).U32(1).U32(20).U32(0x40ffffff).Zeros(19 * 4).U32(0);
    const Answer answer = DecodeAnswer(body.bytes, request);
    // The top byte is the alpha, 0x40, and each of the three channels comes down from 0xff to it.
    EXPECT_EQ(answer.painting->bitmap.Data()[0], 0x40404040U);
}

}  // namespace
