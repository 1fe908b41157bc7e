#include "page_renderer/page_painting.h"

#include <cmath>
#include <optional>

#include "page_renderer/html_page.h"
#include "platform/ui/painter.h"

namespace Platform {

using namespace PageProtocol;

namespace {

/// At most `longestWord` bytes of `text`, cut between characters.
std::string_view Shortened(std::string_view text) {
    if (text.size() <= longestWord) return text;
    std::size_t end = longestWord;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

Answer PaintPage(const Request& request) {
    if (!request.files.contains(request.url)) return {.refusal = "the request lacks its page"};
    std::optional<HtmlPage> page;
    try {
        page.emplace(request.url, request.files);
    } catch (const std::runtime_error& error) {
        return {.refusal = error.what()};
    }
    if (!request.final && !page->MissingFiles().empty()) {
        Answer answer;
        const auto& missing = page->MissingFiles();
        answer.missingFiles.assign(missing.begin(), missing.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                          missing.size(), mostMissingFiles)));
        return answer;
    }

    // A page longer than a bitmap may be is cut there.
    const float height = page->Height(request.viewSize);
    const int width = BitmapWidth(request);
    const int rows = static_cast<int>(
        std::clamp(std::ceil(height * request.density), 1.0F, static_cast<float>(MostRows(width))));
    Painting painting{.height = std::min(height, static_cast<float>(rows) / request.density),
                      .bitmap = Picture(width, rows)};
    const Painter painter(painting.bitmap);
    const Placement placement{
        {request.viewSize.x, painting.height}, {0, 0}, {request.density, request.density}};
    // The words stop where the answer's bound would be passed, as the bitmap stops at its own.
    std::size_t wordBytes = 0;
    bool wordsFull = false;
    for (DrawItem item : page->Draw(request.viewSize, 0, painting.height)) {
        item.placement = placement;
        painter.Paint(item);
        const auto* const text = std::get_if<TextShape>(&item.shape);
        if (!text || wordsFull) continue;
        // Where the bitmap shows it; a word clipped away altogether is no word to read.
        const Rect box = text->layout->Bounds()
                             .Moved(text->offset)
                             .Intersection(item.clip.value_or(placement.LocalRect()))
                             .Intersection(placement.LocalRect());
        if (box.IsEmpty()) continue;
        const std::string_view word = Shortened(text->layout->Content().text);
        wordsFull = painting.words.size() == mostWords || wordBytes + word.size() > mostWordBytes;
        if (wordsFull) continue;
        wordBytes += word.size();
        painting.words.push_back({.text = std::string(word), .box = box});
    }
    return {.painting = std::move(painting)};
}

}  // namespace Platform
