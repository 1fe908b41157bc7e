/*
 * Checks how an encoding is chosen for a document or style sheet and how bytes are then decoded to
 * UTF-8. Most tests walk a table of inputs and expected results. Decoding cases go through a
 * helper that also feeds the bytes in pieces, so each of them tests the state that a decoder keeps
 * between calls. The last test bounds the size of the output.
 */
#include "platform/core/text_encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Platform;
using enum TextEncoding;

namespace {

// The result only views the characters, so they must outlive it.
ByteView Of(std::string_view bytes) {
    return AsBytes(bytes);
}

TEST(TextEncodingTest, LabelsAreTheWebsOwnInAnyCaseAndTrimmed) {
    // Several labels give a wider encoding than they name, such as latin1 giving Windows1252. Only
    // ASCII white space is trimmed: the no-break space, C2 A0, makes a label unknown.
    const struct {
        std::string_view label;
        std::optional<TextEncoding> encoding;
    } cases[] = {
        {"utf-8", Utf8},
        {" UTF8\t\n", Utf8},
        {"gbk", Gbk},
        {"GB2312", Gbk},
        {"x-gbk", Gbk},
        {"chinese", Gbk},
        {"gb18030", Gb18030},
        {"latin1", Windows1252},
        {"ISO-8859-1", Windows1252},
        {"us-ascii", Windows1252},
        {"iso-8859-9", Windows1254},
        {"Shift_JIS", ShiftJis},
        {"sjis", ShiftJis},
        {"windows-31j", ShiftJis},
        {"big5-hkscs", Big5},
        {"euc-kr", EucKr},
        {"utf-16", Utf16Le},
        {"utf-16be", Utf16Be},
        {"koi8-u", Koi8U},
        {"iso-2022-kr", Replacement},
        // Not the web's, however close.
        {"utf-7", std::nullopt},
        {"utf 8", std::nullopt},
        {"gbk2", std::nullopt},
        {"\xC2\xA0utf-8", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [label, encoding] : cases) EXPECT_EQ(EncodingOfLabel(label), encoding) << label;
}

TEST(TextEncodingTest, ADocumentIsTakenByItsMarkThenItsTransferThenWhatItDeclaresEarlyEnough) {
    using namespace std::string_literals;
    // The declaration `<meta charset=gbk>` takes 18 bytes. After 1,014 spaces it would end at byte
    // 1,032 and is cut off; after 1,004 it ends at 1,022, within the 1,024 that are searched.
    const std::string filler(1024, ' ');
    const struct {
        std::string_view why;
        // Owns its bytes, as some rows build them from `filler` in a temporary that a view would
        // outlive. The `s` literals keep the zero bytes of UTF-16, at which a plain literal would
        // be cut.
        std::string start;
        std::string_view contentType;
        TextEncoding encoding;
    } cases[] = {
        {"nothing", "<p>x", "text/html", Utf8},
        {"a mark beats all", "\xFF\xFE<\0m\0"s, "text/html; charset=gbk", Utf16Le},
        {"a mark of UTF-8", "\xEF\xBB\xBF<meta charset=gbk>", "", Utf8},
        {"a big-endian mark", "\xFE\xFF\0<"s, "", Utf16Be},
        {"the transfer beats the markup", "<meta charset=big5>", "text/html; charset=GB18030", Gb18030},
        {"a quoted charset", "", "text/html;charset=\"Shift_JIS\"", ShiftJis},
        {"a charset among parameters", "", "text/html; q=1; Charset = x ;charset=euc-kr", EucKr},
        {"an unknown one is passed over", "<meta charset=gbk>", "text/html; charset=klingon", Gbk},
        {"meta charset", "<!doctype html><html><head><meta charset=\"gbk\">", "text/html", Gbk},
        {"unquoted, in capitals", "<META CHARSET=Big5>", "", Big5},
        {"after a slash", "<meta/charset='euc-kr'>", "", EucKr},
        {"http-equiv", R"(<meta http-equiv="Content-Type" content="text/html; charset=shift_jis">)", "",
         ShiftJis},
        {"content before http-equiv", "<meta content='text/html;charset = \"sjis\"' http-equiv=content-type>",
         "", ShiftJis},
        {"content without http-equiv", "<meta content=\"text/html; charset=gbk\">", "", Utf8},
        {"charset first, content after it", "<meta charset=big5 content=\"charset=gbk\">", "", Big5},
        {"the first of a repeated attribute", "<meta charset=big5 charset=gbk>", "", Big5},
        {"a meta that declares UTF-16", "<meta charset=utf-16le>", "", Utf8},
        {"x-user-defined", "<meta charset=x-user-defined>", "", Windows1252},
        {"an unknown one, then a known one", "<meta charset=klingon><meta charset=gbk>", "", Gbk},
        {"in a comment", "<!-- <meta charset=gbk> --><meta charset=big5>", "", Big5},
        {"a comment that ends at once", "<!--><meta charset=big5>", "", Big5},
        {"in another tag's attribute", R"(<p title="<meta charset=gbk>"><meta charset=big5>)", "", Big5},
        {"in a processing instruction", "<?x <meta charset=gbk>?><meta charset=big5>", "", Big5},
        {"a name that only begins so", "<metadata charset=gbk>", "", Utf8},
        {"past the first 1,024 bytes", filler + "<meta charset=gbk>", "", Utf8},
        {"cut off at 1,024 bytes", filler.substr(10) + "<meta charset=gbk>", "", Utf8},
        {"just within them", filler.substr(20) + "<meta charset=gbk>", "", Gbk},
        {"never closed", "<meta charset=\"gbk", "", Utf8},
    };
    // Names are compared rather than the enumerators, so that a failure prints which encodings
    // differed.
    for (const auto& [why, start, contentType, encoding] : cases)
        EXPECT_EQ(NameOf(EncodingOfDocument(Of(start), contentType)), NameOf(encoding)) << why;
}

TEST(TextEncodingTest, AStyleSheetIsTakenByItsMarkThenItsTransferThenItsExactCharsetRule) {
    // The rule has to begin at the first byte, in lower case, with one space, double quotes and
    // the semicolon right behind them. A rule that declares UTF-16 gives UTF-8, because text whose
    // rule can be read byte by byte is not UTF-16.
    const struct {
        std::string_view start, contentType;
        TextEncoding encoding;
    } cases[] = {
        {"@charset \"gbk\"; p {}", "", Gbk},
        {"@charset \"Shift_JIS\";", "text/css", ShiftJis},
        {"@charset \"gbk\";", "text/css; charset=big5", Big5},
        {"\xEF\xBB\xBF@charset \"gbk\";", "text/css; charset=big5", Utf8},
        {"@charset \"utf-16\";", "", Utf8},
        // Only the exact form counts.
        {"@charset 'gbk';", "", Utf8},
        {"@CHARSET \"gbk\";", "", Utf8},
        {" @charset \"gbk\";", "", Utf8},
        {"@charset  \"gbk\";", "", Utf8},
        {"@charset \"gbk\" ;", "", Utf8},
        {"@charset \"klingon\";", "", Utf8},
        {"p {}", "", Utf8},
    };
    for (const auto& [start, contentType, encoding] : cases)
        EXPECT_EQ(NameOf(EncodingOfStyleSheet(Of(start), contentType)), NameOf(encoding)) << start;
}

// The decoded text as a whole, and in pieces cut at every place: a character split between pieces decodes
// as a whole one does.
std::string Decoded(std::string_view bytes, TextEncoding encoding) {
    // The limit of 1 MiB is far above what any case decodes to, so it plays no part here.
    std::string whole = DecodeText(Of(bytes), encoding, 1 << 20);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        // Starting at `cut` makes the middle piece empty once per round, and the outer pieces are
        // empty at the ends, so empty input must change nothing. Three bytes give 4 + 3 + 2 + 1 =
        // 10 ways to cut.
        for (std::size_t second = cut; second <= bytes.size(); ++second) {
            std::string pieced;
            const auto add = [&](std::string_view piece) { pieced += piece; };
            // A new decoder for each way to cut, as one keeps the unfinished character and the
            // mark's state from call to call.
            TextDecoder decoder(encoding);
            decoder.Decode(Of(bytes.substr(0, cut)), add);
            decoder.Decode(Of(bytes.substr(cut, second - cut)), add);
            decoder.Decode(Of(bytes.substr(second)), add);
            // Only here is it certain that no more bytes come, so a character still unfinished
            // turns into its replacement now.
            decoder.Finish(add);
            EXPECT_EQ(pieced, whole) << NameOf(encoding) << " cut at " << cut << " and " << second;
        }
    }
    return whole;
}

TEST(TextEncodingTest, DecodesAsWrittenWithReplacementsForWhatDoesNotDecode) {
    using namespace std::string_literals;
    // In the second UTF-8 row E4 B8 is cut short by `a` and gives one replacement. FF, C0, 80, ED,
    // A0 and 80 then give one each, as none can begin or continue a valid sequence there, and the
    // unfinished F0 9F 98 gives one more: seven after the `a`. In UTF-16 a lone surrogate or an
    // odd last byte likewise becomes one replacement.
    const struct {
        TextEncoding encoding;
        std::string bytes;
        std::string_view text;
    } cases[] = {
        {Utf8,
         "\xEF\xBB\xBF"
         "a中😀",
         "a中😀"},
        // A sequence cut short is one replacement, and the byte that cut it is read anew.
        {Utf8,
         "\xE4\xB8"
         "a\xFF\xC0\x80\xED\xA0\x80\xF0\x9F\x98",
         "\uFFFDa\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {Utf8,
         "\xEF\xBB"
         "x",
         "\uFFFDx"},
        {Utf16Le,
         "\xFF\xFE"
         "a\0-N=\xD8\0\xDE"s,
         "a中😀"},
        {Utf16Le,
         "a\0\0\xDC"
         "b\0\0\xD8"s,
         "a\uFFFDb\uFFFD"},
        {Utf16Be, "\xFE\xFF\0a\x4E\x2D\0"s, "a中\uFFFD"},
        {Gbk, "\xD6\xD0\xCE\xC4 \x80", "中文 €"},
        {Gb18030, "\x94\x39\xFC\x36\x81\x30\x81\x30", "😀\u0080"},
        {Gbk, "a\xD6 b\xFF", "a\uFFFD b\uFFFD"},
        {Big5, "\xA4\xA4\xA4\xE5\x88\x6D", "中文é"},
        {ShiftJis, "\x93\xFA\x96\x7B\x83\x4A\xB6\x87\x40", "日本カｶ①"},
        {ShiftJis, "\x93 a\x93", "\uFFFD a\uFFFD"},
        {EucJp, "\xC6\xFC\xCB\xDC\x8F\xAB\xB1", "日本é"},
        {Iso2022Jp, "a\x1B$BF|K\\\x1B(Bb", "a日本b"},
        {EucKr, "\xC7\xD1\xB1\xB9", "한국"},
        {Windows1252, "caf\xE9 \x80\x81\x9D", "café €\u0081\u009D"},
        {Koi8R, "\xF6", "Ж"},
        {Windows1253, "\xAA", "\uFFFD"},
        {Replacement, "anything", "\uFFFD"},
        {Replacement, "", ""},
        {XUserDefined, "a\x80\xFF", "a\uF780\uF7FF"},
    };
    for (const auto& [encoding, bytes, text] : cases)
        EXPECT_EQ(Decoded(bytes, encoding), text) << NameOf(encoding);
}

TEST(TextEncodingTest, DecodedTextIsBoundedWhateverItGrowsTo) {
    // Each byte becomes three: the decoded text is bounded, not the bytes.
    const std::string euros(1000, '\x80');
    // The limit is inclusive: 1,000 * 3 = 3,000 bytes just fit, and with one byte less the call
    // throws instead of returning shortened text.
    EXPECT_EQ(DecodeText(Of(euros), Windows1252, 3000).size(), 3000U);
    EXPECT_THROW(DecodeText(Of(euros), Windows1252, 2999), DecodedTooLong);
    // A byte that does not decode grows as well, since U+FFFD takes three bytes in UTF-8.
    const std::string bad(1000, '\xFF');
    EXPECT_THROW(DecodeText(Of(bad), Utf8, 2999), DecodedTooLong);
    EXPECT_EQ(DecodeText(Of(bad), Utf8, 3000).size(), 3000U);
    // Past the decoder's own room, of 16 KB, too.
    const std::string many(100'000, '\x80');
    // The input of 100,000 bytes is below the limit; its 300,000 decoded bytes are what exceeds
    // it.
    EXPECT_THROW(DecodeText(Of(many), Windows1252, 200'000), DecodedTooLong);
}

}  // namespace
