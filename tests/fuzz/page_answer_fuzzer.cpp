// The web view's reader of what its page renderer answers, which may be anything.

#include "fuzz/fuzzer.h"
#include "platform/ui/page_protocol.h"

using namespace Platform;
using namespace PageProtocol;

void Fuzz(ByteView input) {
    // The request is fixed, so the outcome depends on the answer's bytes alone.
    const Request request{.url = "http://host/page",
                          .files = {{"http://host/page", {}}},
                          .viewSize = {40, 30},
                          .density = 0.5F};
    Answer answer;
    // Refusing bytes with a runtime_error is a fine outcome; another kind of exception escapes and
    // ends the run.
    try {
        answer = DecodeAnswer(input, request);
    } catch (const std::runtime_error&) {
        return;
    }
    const int kinds =
        (answer.missingFiles.empty() ? 0 : 1) + (answer.refusal.empty() ? 0 : 1) + (answer.painting ? 1 : 0);
    Check(kinds == 1, "an answer is one thing");
    Check(answer.missingFiles.size() <= mostMissingFiles, "a few files are asked for");
    if (answer.painting) {
        const Painting& painting = *answer.painting;
        Check(painting.bitmap.Width() == BitmapWidth(request), "the bitmap fits the view");
        // The one extra row leaves room for rounding: at density 0.5 a bitmap of 15 rows admits a
        // page height of up to 32.
        Check(painting.height >= 0 && painting.height * request.density <= painting.bitmap.Height() + 1,
              "the page is no higher than its bitmap");
        for (const Word& word : painting.words) {
            // Written as "not below zero", this lets a NaN size pass, which a comparison with >= 0
            // would fail.
            Check(word.text.size() <= longestWord && !(word.box.width < 0) && !(word.box.height < 0),
                  "a word can be read");
        }
    }
    // This decoding stands outside the try block, so a refusal here counts as a failure too.
    Check(DecodeAnswer(EncodeAnswer(answer), request).painting.has_value() == answer.painting.has_value(),
          "an accepted answer is accepted again");
}
