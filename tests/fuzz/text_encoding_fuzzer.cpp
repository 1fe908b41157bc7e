#include <string>

#include "fuzz/fuzzer.h"
#include "platform/core/text.h"
#include "platform/core/text_encoding.h"

using namespace Platform;

// The first byte picks the encoding and where the text is cut in two; the rest is the text. It is also taken
// as a page's start and a style sheet's, to find what they declare.
void Fuzz(ByteView input) {
    if (input.empty()) return;
    const auto encoding =
        static_cast<TextEncoding>(input[0] % (static_cast<int>(TextEncoding::XUserDefined) + 1));
    const ByteView text = input.subspan(1);
    EncodingOfDocument(text, AsText(text.first(std::min<std::size_t>(text.size(), 64))));
    EncodingOfStyleSheet(text, "");
    const std::size_t cut = text.empty() ? 0 : input[0] / 40 * text.size() / 6;

    const std::string whole = DecodeText(text, encoding, 4 * text.size() + 4);
    std::string pieced;
    const auto add = [&](std::string_view piece) { pieced += piece; };
    TextDecoder decoder(encoding);
    decoder.Decode(text.first(cut), add);
    decoder.Decode(text.subspan(cut), add);
    decoder.Finish(add);
    Check(pieced == whole, "text cut in two decodes as the whole does");

    bool valid = true;
    for (std::string_view rest = whole; !rest.empty();) {
        const std::string_view before = rest;
        valid = valid && (TakeCodePoint(rest) != U'\uFFFD' || before.starts_with("\uFFFD"));
    }
    Check(valid, "the decoded text is UTF-8");
}
