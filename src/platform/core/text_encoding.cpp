/*
 * Finds out which encoding some bytes are in, and turns them into UTF-8, by the rules of the web.
 * The encoding comes from a byte order mark, else from the content type, else from a declaration
 * within the first 1,024 bytes, else it is UTF-8; labels from the last two sources go through one
 * table. `TextDecoder` passes its work to a `Converter`, which decodes a few encodings itself and
 * leaves the rest to iconv. Input may come in pieces cut anywhere, so `Finish` must follow the
 * last piece to settle what is still held.
 */
#include "platform/core/text_encoding.h"

#include <fmt/core.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/unicode.h"

namespace Platform {
namespace {

using enum TextEncoding;

// Ties an encoding to the name that `NameOf` reports and to the one that `Converter` opens. A
// row's place is its key: `KnownOf` indexes the table by the enumerator's value, so an enumerator
// and its row must be added at the same place in both lists.
struct Known {
    TextEncoding encoding;
    std::string_view name;
    /// What the C library's iconv calls the nearest that it has; empty for those decoded here.
    const char* converter;
};

// In the order of the enumeration.
constexpr Known encodings[] = {
    {Utf8, "UTF-8", ""},
    {Utf16Le, "UTF-16LE", "UTF-16LE"},
    {Utf16Be, "UTF-16BE", "UTF-16BE"},
    {Ibm866, "IBM866", "IBM866"},
    {Iso8859_2, "ISO-8859-2", "ISO-8859-2"},
    {Iso8859_3, "ISO-8859-3", "ISO-8859-3"},
    {Iso8859_4, "ISO-8859-4", "ISO-8859-4"},
    {Iso8859_5, "ISO-8859-5", "ISO-8859-5"},
    {Iso8859_6, "ISO-8859-6", "ISO-8859-6"},
    {Iso8859_7, "ISO-8859-7", "ISO-8859-7"},
    {Iso8859_8, "ISO-8859-8", "ISO-8859-8"},
    // The same characters, in the order in which they are stored rather than shown.
    {Iso8859_8I, "ISO-8859-8-I", "ISO-8859-8"},
    {Iso8859_10, "ISO-8859-10", "ISO-8859-10"},
    {Iso8859_13, "ISO-8859-13", "ISO-8859-13"},
    {Iso8859_14, "ISO-8859-14", "ISO-8859-14"},
    {Iso8859_15, "ISO-8859-15", "ISO-8859-15"},
    {Iso8859_16, "ISO-8859-16", "ISO-8859-16"},
    {Koi8R, "KOI8-R", "KOI8-R"},
    // The web's KOI8-U has the Belarusian letters too.
    {Koi8U, "KOI8-U", "KOI8-RU"},
    {Macintosh, "macintosh", "MACINTOSH"},
    {Windows874, "windows-874", "CP874"},
    {Windows1250, "windows-1250", "CP1250"},
    {Windows1251, "windows-1251", "CP1251"},
    {Windows1252, "windows-1252", "CP1252"},
    {Windows1253, "windows-1253", "CP1253"},
    {Windows1254, "windows-1254", "CP1254"},
    {Windows1255, "windows-1255", "CP1255"},
    {Windows1256, "windows-1256", "CP1256"},
    {Windows1257, "windows-1257", "CP1257"},
    {Windows1258, "windows-1258", "CP1258"},
    {XMacCyrillic, "x-mac-cyrillic", "MAC-CYRILLIC"},
    {Gbk, "GBK", "GB18030"},
    {Gb18030, "gb18030", "GB18030"},
    {Big5, "Big5", "BIG5-HKSCS"},
    {EucJp, "EUC-JP", "EUC-JP"},
    {Iso2022Jp, "ISO-2022-JP", "ISO-2022-JP"},
    // Microsoft's, as the web's is: the C library's own SHIFT_JIS lacks its extensions.
    {ShiftJis, "Shift_JIS", "CP932"},
    {EucKr, "EUC-KR", "CP949"},
    {Replacement, "replacement", ""},
    {XUserDefined, "x-user-defined", ""},
};

// One accepted spelling of an encoding. Some labels lead elsewhere than they say: "iso-8859-1" and
// "ascii" both give windows-1252, and "iso-2022-kr" gives the encoding that decodes to a single
// U+FFFD.
struct Label {
    std::string_view label;
    TextEncoding encoding;
};

// The web's labels, all in lower case.
constexpr Label labels[] = {
    {"unicode-1-1-utf-8", Utf8},
    {"unicode11utf8", Utf8},
    {"unicode20utf8", Utf8},
    {"utf-8", Utf8},
    {"utf8", Utf8},
    {"x-unicode20utf8", Utf8},
    {"866", Ibm866},
    {"cp866", Ibm866},
    {"csibm866", Ibm866},
    {"ibm866", Ibm866},
    {"csisolatin2", Iso8859_2},
    {"iso-8859-2", Iso8859_2},
    {"iso-ir-101", Iso8859_2},
    {"iso8859-2", Iso8859_2},
    {"iso88592", Iso8859_2},
    {"iso_8859-2", Iso8859_2},
    {"iso_8859-2:1987", Iso8859_2},
    {"l2", Iso8859_2},
    {"latin2", Iso8859_2},
    {"csisolatin3", Iso8859_3},
    {"iso-8859-3", Iso8859_3},
    {"iso-ir-109", Iso8859_3},
    {"iso8859-3", Iso8859_3},
    {"iso88593", Iso8859_3},
    {"iso_8859-3", Iso8859_3},
    {"iso_8859-3:1988", Iso8859_3},
    {"l3", Iso8859_3},
    {"latin3", Iso8859_3},
    {"csisolatin4", Iso8859_4},
    {"iso-8859-4", Iso8859_4},
    {"iso-ir-110", Iso8859_4},
    {"iso8859-4", Iso8859_4},
    {"iso88594", Iso8859_4},
    {"iso_8859-4", Iso8859_4},
    {"iso_8859-4:1988", Iso8859_4},
    {"l4", Iso8859_4},
    {"latin4", Iso8859_4},
    {"csisolatincyrillic", Iso8859_5},
    {"cyrillic", Iso8859_5},
    {"iso-8859-5", Iso8859_5},
    {"iso-ir-144", Iso8859_5},
    {"iso8859-5", Iso8859_5},
    {"iso88595", Iso8859_5},
    {"iso_8859-5", Iso8859_5},
    {"iso_8859-5:1988", Iso8859_5},
    {"arabic", Iso8859_6},
    {"asmo-708", Iso8859_6},
    {"csiso88596e", Iso8859_6},
    {"csiso88596i", Iso8859_6},
    {"csisolatinarabic", Iso8859_6},
    {"ecma-114", Iso8859_6},
    {"iso-8859-6", Iso8859_6},
    {"iso-8859-6-e", Iso8859_6},
    {"iso-8859-6-i", Iso8859_6},
    {"iso-ir-127", Iso8859_6},
    {"iso8859-6", Iso8859_6},
    {"iso88596", Iso8859_6},
    {"iso_8859-6", Iso8859_6},
    {"iso_8859-6:1987", Iso8859_6},
    {"csisolatingreek", Iso8859_7},
    {"ecma-118", Iso8859_7},
    {"elot_928", Iso8859_7},
    {"greek", Iso8859_7},
    {"greek8", Iso8859_7},
    {"iso-8859-7", Iso8859_7},
    {"iso-ir-126", Iso8859_7},
    {"iso8859-7", Iso8859_7},
    {"iso88597", Iso8859_7},
    {"iso_8859-7", Iso8859_7},
    {"iso_8859-7:1987", Iso8859_7},
    {"sun_eu_greek", Iso8859_7},
    {"csiso88598e", Iso8859_8},
    {"csisolatinhebrew", Iso8859_8},
    {"hebrew", Iso8859_8},
    {"iso-8859-8", Iso8859_8},
    {"iso-8859-8-e", Iso8859_8},
    {"iso-ir-138", Iso8859_8},
    {"iso8859-8", Iso8859_8},
    {"iso88598", Iso8859_8},
    {"iso_8859-8", Iso8859_8},
    {"iso_8859-8:1988", Iso8859_8},
    {"visual", Iso8859_8},
    {"csiso88598i", Iso8859_8I},
    {"iso-8859-8-i", Iso8859_8I},
    {"logical", Iso8859_8I},
    {"csisolatin6", Iso8859_10},
    {"iso-8859-10", Iso8859_10},
    {"iso-ir-157", Iso8859_10},
    {"iso8859-10", Iso8859_10},
    {"iso885910", Iso8859_10},
    {"l6", Iso8859_10},
    {"latin6", Iso8859_10},
    {"iso-8859-13", Iso8859_13},
    {"iso8859-13", Iso8859_13},
    {"iso885913", Iso8859_13},
    {"iso-8859-14", Iso8859_14},
    {"iso8859-14", Iso8859_14},
    {"iso885914", Iso8859_14},
    {"csisolatin9", Iso8859_15},
    {"iso-8859-15", Iso8859_15},
    {"iso8859-15", Iso8859_15},
    {"iso885915", Iso8859_15},
    {"iso_8859-15", Iso8859_15},
    {"l9", Iso8859_15},
    {"iso-8859-16", Iso8859_16},
    {"cskoi8r", Koi8R},
    {"koi", Koi8R},
    {"koi8", Koi8R},
    {"koi8-r", Koi8R},
    {"koi8_r", Koi8R},
    {"koi8-ru", Koi8U},
    {"koi8-u", Koi8U},
    {"csmacintosh", Macintosh},
    {"mac", Macintosh},
    {"macintosh", Macintosh},
    {"x-mac-roman", Macintosh},
    {"dos-874", Windows874},
    {"iso-8859-11", Windows874},
    {"iso8859-11", Windows874},
    {"iso885911", Windows874},
    {"tis-620", Windows874},
    {"windows-874", Windows874},
    {"cp1250", Windows1250},
    {"windows-1250", Windows1250},
    {"x-cp1250", Windows1250},
    {"cp1251", Windows1251},
    {"windows-1251", Windows1251},
    {"x-cp1251", Windows1251},
    {"ansi_x3.4-1968", Windows1252},
    {"ascii", Windows1252},
    {"cp1252", Windows1252},
    {"cp819", Windows1252},
    {"csisolatin1", Windows1252},
    {"ibm819", Windows1252},
    {"iso-8859-1", Windows1252},
    {"iso-ir-100", Windows1252},
    {"iso8859-1", Windows1252},
    {"iso88591", Windows1252},
    {"iso_8859-1", Windows1252},
    {"iso_8859-1:1987", Windows1252},
    {"l1", Windows1252},
    {"latin1", Windows1252},
    {"us-ascii", Windows1252},
    {"windows-1252", Windows1252},
    {"x-cp1252", Windows1252},
    {"cp1253", Windows1253},
    {"windows-1253", Windows1253},
    {"x-cp1253", Windows1253},
    {"cp1254", Windows1254},
    {"csisolatin5", Windows1254},
    {"iso-8859-9", Windows1254},
    {"iso-ir-148", Windows1254},
    {"iso8859-9", Windows1254},
    {"iso88599", Windows1254},
    {"iso_8859-9", Windows1254},
    {"iso_8859-9:1989", Windows1254},
    {"l5", Windows1254},
    {"latin5", Windows1254},
    {"windows-1254", Windows1254},
    {"x-cp1254", Windows1254},
    {"cp1255", Windows1255},
    {"windows-1255", Windows1255},
    {"x-cp1255", Windows1255},
    {"cp1256", Windows1256},
    {"windows-1256", Windows1256},
    {"x-cp1256", Windows1256},
    {"cp1257", Windows1257},
    {"windows-1257", Windows1257},
    {"x-cp1257", Windows1257},
    {"cp1258", Windows1258},
    {"windows-1258", Windows1258},
    {"x-cp1258", Windows1258},
    {"x-mac-cyrillic", XMacCyrillic},
    {"x-mac-ukrainian", XMacCyrillic},
    {"chinese", Gbk},
    {"csgb2312", Gbk},
    {"csiso58gb231280", Gbk},
    {"gb2312", Gbk},
    {"gb_2312", Gbk},
    {"gb_2312-80", Gbk},
    {"gbk", Gbk},
    {"iso-ir-58", Gbk},
    {"x-gbk", Gbk},
    {"gb18030", Gb18030},
    {"big5", Big5},
    {"big5-hkscs", Big5},
    {"cn-big5", Big5},
    {"csbig5", Big5},
    {"x-x-big5", Big5},
    {"cseucpkdfmtjapanese", EucJp},
    {"euc-jp", EucJp},
    {"x-euc-jp", EucJp},
    {"csiso2022jp", Iso2022Jp},
    {"iso-2022-jp", Iso2022Jp},
    {"csshiftjis", ShiftJis},
    {"ms932", ShiftJis},
    {"ms_kanji", ShiftJis},
    {"shift-jis", ShiftJis},
    {"shift_jis", ShiftJis},
    {"sjis", ShiftJis},
    {"windows-31j", ShiftJis},
    {"x-sjis", ShiftJis},
    {"cseuckr", EucKr},
    {"csksc56011987", EucKr},
    {"euc-kr", EucKr},
    {"iso-ir-149", EucKr},
    {"korean", EucKr},
    {"ks_c_5601-1987", EucKr},
    {"ks_c_5601-1989", EucKr},
    {"ksc5601", EucKr},
    {"ksc_5601", EucKr},
    {"windows-949", EucKr},
    {"csiso2022kr", Replacement},
    {"hz-gb-2312", Replacement},
    {"iso-2022-cn", Replacement},
    {"iso-2022-cn-ext", Replacement},
    {"iso-2022-kr", Replacement},
    {"replacement", Replacement},
    {"unicodefffe", Utf16Be},
    {"utf-16be", Utf16Be},
    {"csunicode", Utf16Le},
    {"iso-10646-ucs-2", Utf16Le},
    {"ucs-2", Utf16Le},
    {"unicode", Utf16Le},
    {"unicodefeff", Utf16Le},
    {"utf-16", Utf16Le},
    {"utf-16le", Utf16Le},
    {"x-user-defined", XUserDefined},
};

// Expects an enumerator that has a row, as the index is not checked.
const Known& KnownOf(TextEncoding encoding) {
    return encodings[static_cast<std::size_t>(encoding)];
}

/// The blanks of HTML and of the Encoding standard's labels.
bool IsBlank(char c) {
    // The vertical tab is not among them, unlike in `std::isspace`.
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) {
    // Does not depend on the locale, unlike `std::tolower`, and leaves bytes from 0x80 up alone.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The size is tested first because `std::equal` reads as many bytes of `text` as `prefix` has.
    // Both sides are folded, so neither needs to be in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

/// The first 1,024 bytes, which are all that a browser looks at for a declaration.
std::string_view Head(ByteView bytes) {
    return AsText(bytes.first(std::min<std::size_t>(bytes.size(), 1024)));
}

/// An attribute of a tag, read as the web's prescan reads it: names and values in lower case.
struct Attribute {
    // The value is empty for an attribute without one.
    std::string name, value;
};

/// Reads the prescan's bytes one tag at a time. Running out of them ends the reading.
class Prescan {
public:
    explicit Prescan(std::string_view bytes) : m_bytes(bytes) {}

    // Each branch moves `m_at` forward, so the loop ends. Their order matters: a comment is tested
    // before the general "<!", which would stop at the first ">" inside it, and a meta tag before
    // other tags, which would swallow its attributes unread.
    std::optional<TextEncoding> Run() {
        while (m_at < m_bytes.size()) {
            const std::string_view rest = m_bytes.substr(m_at);
            if (rest.starts_with("<!--")) {
                // To the first ">" after two dashes, which may be those of its opening.
                const std::size_t end = m_bytes.find("-->", m_at + 2);
                if (end == m_bytes.npos) return std::nullopt;
                // For `<!-->` at 0 the match is at 2, and reading goes on at 5.
                m_at = end + 3;
            } else if (StartsWithIgnoringCase(rest, "<meta") && rest.size() > 5 &&
                       (IsBlank(rest[5]) || rest[5] == '/')) {
                // Passes "<meta" and the blank or slash behind it. `<metadata>` does not come
                // here; it is read as another tag.
                m_at += 6;
                if (const auto found = Meta()) return found;
                if (m_ended) return std::nullopt;
            } else if (rest.size() > 1 &&
                       (IsLetter(rest[1]) || (rest[1] == '/' && rest.size() > 2 && IsLetter(rest[2])))) {
                // Another tag: its name, then its attributes, which hold nothing for the prescan.
                m_at += rest[1] == '/' ? 2 : 1;
                while (m_at < m_bytes.size() && !IsBlank(m_bytes[m_at]) && m_bytes[m_at] != '>') ++m_at;
                // Attributes are read, not skipped up to the next ">", because a quoted value may
                // hold one: in `<a title="<meta charset=koi8-r>">` the inner text must not pass
                // for a tag.
                while (NextAttribute()) {
                }
                if (m_ended) return std::nullopt;
            } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
                // Covers such things as a doctype, a processing instruction and a "</" without a
                // letter after it, which all run to the next ">".
                const std::size_t end = m_bytes.find('>', m_at + 2);
                if (end == m_bytes.npos) return std::nullopt;
                m_at = end + 1;
            } else {
                ++m_at;
            }
        }
        return std::nullopt;
    }

private:
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    /// The attributes of a meta tag, after its name: the encoding if they declare one.
    std::optional<TextEncoding> Meta() {
        std::vector<std::string> seen;
        bool gotPragma = false;
        // Has three states. Empty: nothing was declared. True: the label came from `content`,
        // which counts only along with an `http-equiv` of "content-type". False: it came from a
        // `charset` attribute, which counts by itself.
        std::optional<bool> needPragma;
        std::optional<TextEncoding> charset;
        bool charsetFailed = false;
        while (const std::optional<Attribute> attribute = NextAttribute()) {
            // A repeated attribute is ignored: `<meta charset=utf-8 charset=koi8-r>` declares
            // UTF-8.
            if (std::ranges::count(seen, attribute->name) > 0) continue;
            seen.push_back(attribute->name);
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content") {
                // A `content` does not replace what a `charset` attribute gave, be it an encoding
                // or an unknown label. The other way round it does: a later `charset` overwrites
                // the result of `content`.
                if (charset || charsetFailed) continue;
                if (const std::optional<std::string_view> label = CharsetInContent(attribute->value)) {
                    charset = EncodingOfLabel(*label);
                    charsetFailed = !charset;
                    needPragma = true;
                }
            } else if (attribute->name == "charset") {
                charset = EncodingOfLabel(attribute->value);
                charsetFailed = !charset;
                needPragma = false;
            }
        }
        // Decided only after the whole tag, as `http-equiv` may stand behind `content`. A tag that
        // the end of the bytes cuts off declares nothing, even if its charset has been read.
        if (m_ended || !needPragma || (*needPragma && !gotPragma) || !charset) return std::nullopt;
        // The tag was found by reading single ASCII bytes, so the text cannot be in UTF-16,
        // whatever it says.
        if (*charset == Utf16Le || *charset == Utf16Be) return Utf8;
        if (*charset == XUserDefined) return Windows1252;
        return charset;
    }

    /// The label after "charset=" in a meta tag's content, as the web finds it there.
    static std::optional<std::string_view> CharsetInContent(std::string_view content) {
        for (std::size_t at = 0;;) {
            const std::size_t found = content.find("charset", at);
            if (found == content.npos) return std::nullopt;
            // Goes past each "charset" found, so that one without a "=" is passed over: in
            // `charset; charset=utf-8` the second gives the label.
            at = found + 7;
            while (at < content.size() && IsBlank(content[at])) ++at;
            if (at >= content.size() || content[at] != '=') continue;
            ++at;
            while (at < content.size() && IsBlank(content[at])) ++at;
            if (at >= content.size()) return std::nullopt;
            const char quote = content[at];
            if (quote == '"' || quote == '\'') {
                // A quote that is never closed declares nothing. In `charset="utf-8"` the quotes
                // are at 8 and 14, so five characters from 9 on are the label.
                const std::size_t end = content.find(quote, at + 1);
                if (end == content.npos) return std::nullopt;
                return content.substr(at + 1, end - at - 1);
            }
            std::size_t end = at;
            while (end < content.size() && !IsBlank(content[end]) && content[end] != ';') ++end;
            return content.substr(at, end - at);
        }
    }

    /// Nothing at the tag's end, or when the bytes run out (`m_ended`).
    std::optional<Attribute> NextAttribute() {
        // Sets `m_ended` anew at each test. `Run` and `Meta` rely on it to tell the two empty
        // results apart: false when the tag ended at its ">", true when the bytes ran out.
        const auto end = [&] {
            m_ended = m_at >= m_bytes.size();
            return m_ended;
        };
        while (!end() && (IsBlank(m_bytes[m_at]) || m_bytes[m_at] == '/')) ++m_at;
        if (end() || m_bytes[m_at] == '>') return std::nullopt;
        Attribute attribute;
        for (;; ++m_at) {
            if (end()) return std::nullopt;
            const char c = m_bytes[m_at];
            // A "=" ahead of any name belongs to the name: `=a=b` is the attribute "=a" with the
            // value "b".
            if (c == '=' && !attribute.name.empty()) break;
            if (IsBlank(c)) {
                while (!end() && IsBlank(m_bytes[m_at])) ++m_at;
                if (m_ended) return std::nullopt;
                // Behind a name and blanks, anything but "=" begins the next attribute or ends the
                // tag. `async charset=utf-8` gives "async" without a value and leaves `m_at` on
                // the "c".
                if (m_bytes[m_at] != '=') return attribute;
                break;
            }
            // `m_at` stays on this character; the next call skips the slash, or ends the tag at
            // the ">".
            if (c == '/' || c == '>') return attribute;
            attribute.name += LowerAscii(c);
        }
        ++m_at;  // past "="
        while (!end() && IsBlank(m_bytes[m_at])) ++m_at;
        if (m_ended) return std::nullopt;
        const char first = m_bytes[m_at];
        if (first == '"' || first == '\'') {
            for (++m_at;; ++m_at) {
                if (end()) return std::nullopt;
                if (m_bytes[m_at] == first) {
                    // Passes the closing quote, which the next call would otherwise take for the
                    // start of a name.
                    ++m_at;
                    return attribute;
                }
                attribute.value += LowerAscii(m_bytes[m_at]);
            }
        }
        if (first == '>') return attribute;
        for (;; ++m_at) {
            if (end()) return std::nullopt;
            const char c = m_bytes[m_at];
            if (IsBlank(c) || c == '>') return attribute;
            // A slash is part of an unquoted value: `charset=utf-8/` gives "utf-8/", which is no
            // known label.
            attribute.value += LowerAscii(c);
        }
    }

    std::string_view m_bytes;
    // Shared by the whole reading: each method takes up where the one before stopped.
    std::size_t m_at = 0;
    bool m_ended = false;
};

constexpr std::string_view replacementCharacter = "\uFFFD";

}  // namespace

std::string_view NameOf(TextEncoding encoding) {
    return KnownOf(encoding).name;
}

std::optional<TextEncoding> EncodingOfLabel(std::string_view label) {
    label = TrimBlanks(label);
    for (const Label& known : labels) {
        // The sizes must agree because the comparison tests a prefix only; without that, "utf-80"
        // would pass for "utf-8".
        if (known.label.size() == label.size() && StartsWithIgnoringCase(label, known.label))
            return known.encoding;
    }
    return std::nullopt;
}

std::optional<TextEncoding> ByteOrderMarkOf(ByteView bytes) {
    const std::string_view text = AsText(bytes);
    // No mark here begins another, so the order of the tests is free. Input shorter than a mark
    // does not match it: the first two bytes of UTF-8's mark give nothing.
    if (text.starts_with("\xEF\xBB\xBF")) return Utf8;
    if (text.starts_with("\xFE\xFF")) return Utf16Be;
    if (text.starts_with("\xFF\xFE")) return Utf16Le;
    return std::nullopt;
}

// Goes through the parameters with `at` on the ";" ahead of each. The first `charset` decides, and
// an unknown label gives nothing, just as a missing one does, so that callers turn to the content
// itself.
std::optional<TextEncoding> CharsetOf(std::string_view contentType) {
    // type/subtype; name=value; name="quoted \" value"; the first of a name counts.
    std::size_t at = contentType.find(';');
    // Without a ";", `at` is `npos`, which is not below the size, and the loop is not entered.
    while (at < contentType.size()) {
        ++at;
        while (at < contentType.size() && IsBlank(contentType[at])) ++at;
        std::string name;
        while (at < contentType.size() && contentType[at] != ';' && contentType[at] != '=')
            name += LowerAscii(contentType[at++]);
        if (at >= contentType.size()) return std::nullopt;
        if (contentType[at] == ';') continue;
        ++at;  // past "="
        std::string value;
        if (at < contentType.size() && contentType[at] == '"') {
            for (++at; at < contentType.size() && contentType[at] != '"'; ++at) {
                // The character after a backslash is taken as it is, so `\"` does not end the
                // value.
                if (contentType[at] == '\\' && at + 1 < contentType.size()) ++at;
                value += contentType[at];
            }
            // Looks for the separator only from the closing quote on, so a ";" within the quotes
            // belongs to the value. What stands between the quote and the separator is dropped.
            at = std::min(contentType.find(';', at), contentType.size());
        } else {
            const std::size_t end = std::min(contentType.find(';', at), contentType.size());
            value = TrimBlanks(contentType.substr(at, end - at));
            at = end;
        }
        if (name == "charset") return EncodingOfLabel(value);
    }
    return std::nullopt;
}

std::optional<TextEncoding> DeclaredInMarkup(ByteView bytes) {
    return Prescan(Head(bytes)).Run();
}

std::optional<TextEncoding> DeclaredInStyleSheet(ByteView bytes) {
    constexpr std::string_view opening = "@charset \"";
    const std::string_view head = Head(bytes);
    // Compared byte for byte from the very start: a blank ahead of it, upper case or single quotes
    // make it no declaration.
    if (!head.starts_with(opening)) return std::nullopt;
    const std::size_t end = head.find('"', opening.size());
    // The closing quote must be followed at once by ";". At the end of the bytes `substr` gives
    // the quote alone, which does not match.
    if (end == head.npos || head.substr(end, 2) != "\";") return std::nullopt;
    const std::optional<TextEncoding> declared =
        EncodingOfLabel(head.substr(opening.size(), end - opening.size()));
    // A sheet that could be read so far is not in UTF-16.
    if (declared == Utf16Le || declared == Utf16Be) return Utf8;
    return declared;
}

// The first source that yields a known encoding decides, so a mark overrules the content type, and
// that overrules the markup. `start` must begin at the document's first byte, and its first 1,024
// bytes are enough.
TextEncoding EncodingOfDocument(ByteView start, std::string_view contentType) {
    if (const auto marked = ByteOrderMarkOf(start)) return *marked;
    if (const auto sent = CharsetOf(contentType)) return *sent;
    return DeclaredInMarkup(start).value_or(Utf8);
}

// As for a document, but with the `@charset` rule in place of meta tags.
TextEncoding EncodingOfStyleSheet(ByteView start, std::string_view contentType) {
    if (const auto marked = ByteOrderMarkOf(start)) return *marked;
    if (const auto sent = CharsetOf(contentType)) return *sent;
    return DeclaredInStyleSheet(start).value_or(Utf8);
}

/// Decodes into a buffer of its own, handed to the sink whenever it fills and at the end of each call.
class TextDecoder::Converter {
public:
    // An empty converter name leaves `m_iconv` at -1, the value by which `iconv_open` reports
    // failure. Here it stands for having no converter, and the destructor and `Finish` test for it
    // before they use the handle.
    explicit Converter(TextEncoding encoding) : m_encoding(encoding) {
        const char* const name = KnownOf(encoding).converter;
        if (*name == '\0') return;
        m_iconv = iconv_open("UTF-8", name);
        if (m_iconv == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(fmt::format("the C library cannot decode {}", KnownOf(encoding).name));
    }
    // A copy would close the same iconv handle a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (m_iconv != reinterpret_cast<iconv_t>(-1)) iconv_close(m_iconv);
    }

    // Bytes that match the mark so far are held back across calls. Take UTF-8 in the pieces EF and
    // BB 41: EF is held and nothing is sent; BB matches too, 41 does not, so EF BB goes to
    // `DecodeBody` as text, followed by 41, and the sink gets one U+FFFD and "A". Once settled,
    // later pieces skip this, so a mark further on in the text stays.
    void Decode(ByteView bytes, const Sink& out) {
        if (!m_markDone) {
            // The encoding's own byte order mark at the start goes, however the pieces cut it.
            const std::string_view mark = MarkOf(m_encoding);
            while (!bytes.empty() && m_markSeen.size() < mark.size() &&
                   static_cast<char>(bytes.front()) == mark[m_markSeen.size()]) {
                m_markSeen.push_back(bytes.front());
                bytes = bytes.subspan(1);
            }
            if (m_markSeen.size() < mark.size() && bytes.empty()) return;  // there may be more of it
            m_markDone = true;
            // Not the mark after all: what was taken for it is text.
            const Bytes begun = std::exchange(m_markSeen, {});
            if (begun.size() < mark.size()) DecodeBody(begun, out);
        }
        DecodeBody(bytes, out);
        Flush(out);
    }

    void Finish(const Sink& out) {
        // A byte order mark begun and never ended is text too.
        m_markDone = true;
        // Settled in the order of the text: first the held mark bytes, then the replacement for an
        // unfinished character, then what iconv holds back. The first step must come before the
        // others, as it may itself leave a character unfinished.
        DecodeBody(std::exchange(m_markSeen, {}), out);
        if (m_encoding == Utf8 && m_needed > 0) {
            m_needed = 0;
            Put(replacementCharacter, out);
        }
        if (m_iconv != reinterpret_cast<iconv_t>(-1)) {
            if (!m_carried.empty()) {
                m_carried.clear();
                Put(replacementCharacter, out);
            }
            // What a stateful converter holds back, such as a letter that a later mark might have joined.
            Room(out);
            char* into = m_out.data() + m_used;
            std::size_t room = m_out.size() - m_used;
            const std::size_t before = room;
            // With null input, iconv writes out what it holds and returns to its initial state.
            iconv(m_iconv, nullptr, nullptr, &into, &room);
            m_used += before - room;
        }
        Flush(out);
    }

private:
    static constexpr std::size_t bufferSize = 16 << 10;
    /// Longer than any character or escape sequence of the converters'.
    static constexpr std::size_t joined = 64;

    // The empty mark of the other encodings makes `Decode` settle the question at its first call.
    static std::string_view MarkOf(TextEncoding encoding) {
        if (encoding == Utf8) return "\xEF\xBB\xBF";
        if (encoding == Utf16Le) return "\xFF\xFE";
        if (encoding == Utf16Be) return "\xFE\xFF";
        return {};
    }

    void DecodeBody(ByteView bytes, const Sink& out) {
        switch (m_encoding) {
            case Utf8:
                for (const std::uint8_t byte : bytes) Utf8Byte(byte, out);
                break;
            case Replacement:
                // The whole input gives one U+FFFD, however many pieces it comes in; `m_replaced`
                // remembers that across calls. Empty input gives none.
                if (!bytes.empty() && !m_replaced) Put(replacementCharacter, out);
                m_replaced = m_replaced || !bytes.empty();
                break;
            case XUserDefined:
                // ASCII stays as it is, and the upper half moves to private-use characters: 0x80
                // gives U+F780 and 0xFF gives U+F7FF.
                for (const std::uint8_t byte : bytes) Code(byte < 0x80 ? byte : 0xF780 + byte - 0x80, out);
                break;
            default:
                Convert(bytes, out);
        }
    }

    // iconv needs the bytes of a character side by side, but a piece may end within one. The
    // cut-off bytes are therefore joined with at most 64 bytes of the next piece, which is enough
    // to complete the character without copying the whole piece; the rest is then decoded in
    // place.
    void Convert(ByteView bytes, const Sink& out) {
        if (!m_carried.empty()) {
            // A character cut off by the last piece's end, with enough of this one to end it.
            const std::size_t borrowed = std::min(bytes.size(), joined);
            Bytes start = std::exchange(m_carried, {});
            const std::size_t carried = start.size();
            start.insert(start.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(borrowed));
            const std::size_t left = Run(start, out);
            // The joined copy holds the entire piece, so nothing is left to decode. What is still
            // unfinished is carried on, which lets a character arrive a byte at a time.
            if (borrowed == bytes.size()) {
                m_carried.assign(start.end() - static_cast<std::ptrdiff_t>(left), start.end());
                return;
            }
            const std::size_t used = start.size() - left;
            if (used < carried) {
                // Never so for the converters at hand: what was cut off does not decode.
                Put(replacementCharacter, out);
            } else {
                // Goes on behind the bytes that the joined run used. With 2 carried, 64 borrowed
                // and 1 left unfinished, 65 were used, 63 of them from this piece; the unfinished
                // byte is read again, now with its successors.
                bytes = bytes.subspan(used - carried);
            }
        }
        const std::size_t left = Run(bytes, out);
        // Copied, as the caller's bytes need not last until the next call.
        m_carried.assign(bytes.end() - static_cast<std::ptrdiff_t>(left), bytes.end());
    }

    /// Decodes what it can of `bytes`: gives how many at the end are an unfinished character.
    std::size_t Run(ByteView bytes, const Sink& out) {
        // iconv takes its input as not const, and does not write to it.
        char* from = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        std::size_t left = bytes.size();
        while (left > 0) {
            Room(out);
            char* into = m_out.data() + m_used;
            std::size_t room = m_out.size() - m_used;
            const std::size_t before = room;
            const std::size_t done = iconv(m_iconv, &from, &left, &into, &room);
            // Counted before the result is examined, as iconv may have written characters before
            // it stopped at an error.
            m_used += before - room;
            if (done != static_cast<std::size_t>(-1)) break;
            // The output is full but the input is fine: the next round makes room and goes on from
            // where `from` now points.
            if (errno == E2BIG) continue;
            // The input ends within a character. That is no error yet, as the next piece may
            // complete it.
            if (errno == EINVAL) return left;
            // A byte or unit that starts no character: it alone is replaced, and what follows read anew.
            const auto byte = static_cast<std::uint8_t>(*from);
            // UTF-16 is skipped by whole units; a single byte would put all that follows out of
            // step.
            const std::size_t unit = m_encoding == Utf16Le || m_encoding == Utf16Be ? 2 : 1;
            if (m_encoding == Windows1252 &&
                (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)) {
                // The web's windows-1252 gives the five bytes that it leaves unassigned as the C1 controls.
                Code(byte, out);
            } else if ((m_encoding == Gbk || m_encoding == Gb18030) && byte == 0x80) {
                // The web's GB18030 keeps GBK's euro sign.
                Code(0x20AC, out);
            } else {
                Put(replacementCharacter, out);
            }
            const std::size_t skipped = std::min(unit, left);
            from += skipped;
            left -= skipped;
        }
        return 0;
    }

    /// The Encoding standard's UTF-8 decoder: a sequence cut short gives one U+FFFD, and the byte that cut
    /// it is read anew.
    void Utf8Byte(std::uint8_t byte, const Sink& out) {
        // Runs twice at most: the second round starts with `m_needed` at 0, where each path
        // returns.
        for (;;) {
            if (m_needed == 0) {
                if (byte < 0x80) return Char(static_cast<char>(byte), out);
                // C0 and C1 could only begin overlong forms. They fall through to the replacement
                // below, as do stray continuation bytes and F5 to FF.
                if (byte >= 0xC2 && byte <= 0xDF) {
                    m_needed = 1;
                    m_point = byte & 0x1F;
                } else if (byte >= 0xE0 && byte <= 0xEF) {
                    // The second byte's range is narrowed for two leads: E0 followed by less than
                    // A0 would be overlong, and ED followed by more than 9F would be a surrogate.
                    if (byte == 0xE0) m_lower = 0xA0;
                    if (byte == 0xED) m_upper = 0x9F;
                    m_needed = 2;
                    m_point = byte & 0xF;
                } else if (byte >= 0xF0 && byte <= 0xF4) {
                    // Likewise F0 followed by less than 90 would be overlong, and F4 followed by
                    // more than 8F would lie beyond U+10FFFF.
                    if (byte == 0xF0) m_lower = 0x90;
                    if (byte == 0xF4) m_upper = 0x8F;
                    m_needed = 3;
                    m_point = byte & 0x7;
                } else {
                    return Put(replacementCharacter, out);
                }
                return;
            }
            // In E2 82 41 the last byte cuts the sequence short: the state is reset, one U+FFFD is
            // written, and 41 is then read as "A".
            if (byte < m_lower || byte > m_upper) {
                m_needed = m_seen = m_point = 0;
                m_lower = 0x80;
                m_upper = 0xBF;
                Put(replacementCharacter, out);
                continue;  // the byte starts afresh
            }
            // A narrowed range holds for the second byte only, so the full one is restored.
            m_lower = 0x80;
            m_upper = 0xBF;
            // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x2 to 0x82
            // to 0x20AC, the euro sign.
            m_point = m_point << 6 | (byte & 0x3F);
            if (++m_seen < m_needed) return;
            const char32_t point = m_point;
            m_needed = m_seen = m_point = 0;
            return Code(point, out);
        }
    }

    void Room(const Sink& out) {
        // Room for a character at least.
        if (m_out.size() - m_used < 8) Flush(out);
    }
    void Char(char c, const Sink& out) {
        Room(out);
        m_out[m_used++] = c;
    }
    // `text` must fit into the eight bytes that `Room` ensures; the replacement character takes
    // three.
    void Put(std::string_view text, const Sink& out) {
        Room(out);
        std::ranges::copy(text, m_out.begin() + static_cast<std::ptrdiff_t>(m_used));
        m_used += text.size();
    }
    void Code(char32_t point, const Sink& out) {
        Room(out);
        m_used += AppendUtf8(m_out.data() + m_used, point);
    }
    void Flush(const Sink& out) {
        if (m_used == 0) return;
        // `m_used` is cleared before the sink runs, so a sink that throws does not get the same
        // bytes again. The view is good only during the call, as the buffer is then filled anew.
        out({m_out.data(), std::exchange(m_used, 0)});
    }

    TextEncoding m_encoding;
    iconv_t m_iconv = reinterpret_cast<iconv_t>(-1);
    // Not initialised; only the first `m_used` bytes mean anything.
    std::array<char, bufferSize> m_out;
    std::size_t m_used = 0;
    /// The end of the last piece, which began a character that it did not end.
    Bytes m_carried;
    /// What might yet be a byte order mark, and whether that has been settled.
    Bytes m_markSeen;
    bool m_markDone = false;
    bool m_replaced = false;
    // Of a UTF-8 sequence under way.
    int m_needed = 0, m_seen = 0;
    char32_t m_point = 0;
    // The range allowed for the next continuation byte, 80 to BF unless the lead has narrowed it.
    std::uint8_t m_lower = 0x80, m_upper = 0xBF;
};

TextDecoder::TextDecoder(TextEncoding encoding) : m_converter(std::make_unique<Converter>(encoding)) {}

TextDecoder::~TextDecoder() = default;

void TextDecoder::Decode(ByteView bytes, const Sink& out) {
    m_converter->Decode(bytes, out);
}

void TextDecoder::Finish(const Sink& out) {
    m_converter->Finish(out);
}

std::string DecodeText(ByteView bytes, TextEncoding encoding, std::size_t most) {
    std::string text;
    const auto add = [&](std::string_view piece) {
        // The text never grows beyond `most`, so the subtraction cannot wrap. With a limit of 10
        // and 8 bytes held, a piece of 3 throws before it is added. The limit counts decoded
        // bytes, and the exception leaves through the decoder, so the rest of an overlong input is
        // not decoded.
        if (piece.size() > most - text.size())
            throw DecodedTooLong(fmt::format("the text is longer than {} bytes once decoded", most));
        text += piece;
    };
    TextDecoder decoder(encoding);
    decoder.Decode(bytes, add);
    decoder.Finish(add);
    return text;
}

}  // namespace Platform
