// The encodings that web pages and their style sheets come in: named by the web's own labels, found as a
// browser finds them (a byte order mark, the transfer's charset, what the text declares of itself), and
// decoded to UTF-8, with U+FFFD for bytes that do not decode. Any thread.
//
// UTF-8 and the two trivial ones are decoded here; the rest by the C library's iconv, whose modules it loads
// on first use, so decoding belongs in a process that may still load code.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace Platform {

/// The web's encodings. Several labels may name one: "gb2312" names GBK, "latin1" and "ascii" windows-1252,
/// "sjis" Shift_JIS, "utf-16" UTF-16LE. GBK decodes as GB18030 does.
enum class TextEncoding {
    Utf8,
    Utf16Le,
    Utf16Be,
    Ibm866,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_8I,
    Iso8859_10,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Koi8R,
    Koi8U,
    Macintosh,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    XMacCyrillic,
    Gbk,
    Gb18030,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
    /// Stands for encodings that are unsafe to decode: any text in them is one U+FFFD.
    Replacement,
    XUserDefined,
};

/// As the web writes it: "UTF-8", "GBK", "Shift_JIS".
std::string_view NameOf(TextEncoding encoding);

/// The encoding that `label` names, in any ASCII case and with ASCII blanks around it; nothing for a label
/// that the web does not know.
std::optional<TextEncoding> EncodingOfLabel(std::string_view label);

/// UTF-8, UTF-16LE or UTF-16BE, if `bytes` start with its byte order mark.
std::optional<TextEncoding> ByteOrderMarkOf(ByteView bytes);

/// The encoding that the charset parameter of a Content-Type value names, if it names one that is known.
std::optional<TextEncoding> CharsetOf(std::string_view contentType);

/// What a `<meta charset>`, or a `<meta http-equiv="Content-Type" content="…charset=…">`, declares within
/// the first 1,024 of `bytes`, read as a browser reads it before it parses the page: comments and the
/// attributes of other tags are skipped. A declaration of UTF-16 means UTF-8, as the page could not have
/// been read so far otherwise; x-user-defined means windows-1252.
std::optional<TextEncoding> DeclaredInMarkup(ByteView bytes);

/// What `@charset "…";` declares at the very start of a style sheet, exactly in that form.
std::optional<TextEncoding> DeclaredInStyleSheet(ByteView bytes);

/// An HTML document's: its byte order mark, else the charset of its Content-Type, else what its markup
/// declares, else UTF-8. `start` is its first bytes, 1,024 or more if it has them.
TextEncoding EncodingOfDocument(ByteView start, std::string_view contentType);
/// A style sheet's: its byte order mark, else the charset of its Content-Type, else its `@charset`, else
/// UTF-8, whatever the document that names it is in.
TextEncoding EncodingOfStyleSheet(ByteView start, std::string_view contentType);

/// The UTF-8 text of bytes that come in pieces, which may end midway through a character. A byte order mark
/// of its encoding at the very start is dropped; a character that does not decode, or is cut off at the end,
/// gives U+FFFD.
class TextDecoder {
public:
    /// Gets the text as it is decoded, in pieces of whole characters. May throw to end the decoding.
    using Sink = std::function<void(std::string_view)>;

    /// Throws `std::runtime_error` if the C library cannot decode `encoding`.
    explicit TextDecoder(TextEncoding encoding);
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;
    ~TextDecoder();

    /// The next bytes of the text.
    void Decode(ByteView bytes, const Sink& out);
    /// Once all have been given: what a character cut off at the end, or a stateful encoding, still owes.
    void Finish(const Sink& out);

private:
    class Converter;
    std::unique_ptr<Converter> m_converter;
};

/// Text that would be longer than it may be once decoded.
struct DecodedTooLong : std::length_error {
    using std::length_error::length_error;
};

/// The whole of `bytes` decoded. Throws `DecodedTooLong` if that would be more than `most` bytes, and
/// `std::runtime_error` as `TextDecoder` does.
std::string DecodeText(ByteView bytes, TextEncoding encoding, std::size_t most);

}  // namespace Platform
