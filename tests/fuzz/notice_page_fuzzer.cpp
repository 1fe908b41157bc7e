// The page renderer's work on a page: its layout, painting, and an answer that its web view accepts.

#include "fuzz/fuzzer.h"
#include "page_renderer/page_painting.h"
#include "platform/core/text.h"

using namespace Platform;
using namespace PageProtocol;

// Paints a page twice if the first answer asks for files, then sends the last answer through the
// encoding and back.
void Fuzz(ByteView input) {
    // Encoded once per process, as it does not depend on the input.
    static const Bytes png = Picture(3, 2, {200, 100, 50, 255}).EncodePng();
    const Bytes bytes(input.begin(), input.end());
    const std::string url = "http://host/page";
    Request request{.url = url,
                    .files = {{url, bytes}, {"http://host/a.css", bytes}, {"http://host/a.png", png}},
                    .viewSize = {160, 72},
                    .density = 1.5F};
    Answer answer = PaintPage(request);
    for (const std::string& file : answer.missingFiles) {
        const std::string lower = ToLower(file);
        Check(lower.starts_with("http://") || lower.starts_with("https://"),
              "a page asks for web files only");
        // Encoding must change nothing, which means that the address is already encoded.
        Check(EncodeUrl(file) == file, "an address is fit to be sent");
    }
    if (!answer.missingFiles.empty()) {
        // Says that no more files will come, so the renderer has to settle with those it has.
        request.final = true;
        answer = PaintPage(request);
        Check(answer.missingFiles.empty(), "a final request is answered with a painting or a refusal");
    }
    // Exactly one of the two: both together fail the check, and so does neither.
    Check(answer.painting.has_value() != !answer.refusal.empty(), "an answer is a painting or a refusal");

    // What the renderer sends, its web view must accept.
    const Answer received = DecodeAnswer(EncodeAnswer(answer), request);
    if (answer.painting) {
        Check(received.painting->bitmap == answer.painting->bitmap, "the bitmap arrives whole");
        Check(received.painting->words.size() == answer.painting->words.size(), "every word arrives");
    }
}
