#include "fuzz/fuzzer.h"
#include "fuzz/small_screen.h"
#include "platform/core/text.h"
#include "platform/ui/html_page.h"
#include "platform/ui/renderer.h"

using namespace Platform;

void Fuzz(ByteView input) {
    RestartOnSmallScreen();
    static const Bytes png = Picture(3, 2, {200, 100, 50, 255}).EncodePng();
    const Bytes bytes(input.begin(), input.end());
    const std::string url = "http://host/page";
    std::optional<HtmlPage> page;
    try {
        page.emplace(url,
                     HtmlPage::Files{{url, bytes}, {"http://host/a.css", bytes}, {"http://host/a.png", png}});
    } catch (const std::runtime_error&) {
        return;
    }
    for (const std::string& file : page->MissingFiles()) {
        const std::string lower = ToLower(file);
        Check(lower.starts_with("http://") || lower.starts_with("https://"),
              "a page asks for web files only");
        Check(EncodeUrl(file) == file, "an address is fit to be sent");
    }

    const Vector2 view{160, 72};
    Renderer renderer;
    for (const float scroll : {0.0F, page->Height(view) / 2}) {
        UiFrame frame{.items = page->Draw(view, scroll)};
        for (DrawItem& item : frame.items) item.placement = {view, {0, 0}, {1, 1}};
        renderer.Draw(std::move(frame));
    }
}
