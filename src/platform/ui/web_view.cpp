#include "platform/ui/web_view.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/services.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/page_renderer.h"

namespace Platform {
namespace {

using namespace PageProtocol;

const bool registered = RegisterComponent<WebView>("WebView");

constexpr float wheelStep = 48;

BoxShape ScrollBar(Vector2 view, float pageHeight, float scroll) {
    constexpr float width = 4;
    const float length = std::max(view.y * view.y / pageHeight, 4 * width);
    return {.rect = {view.x - 2 * width, (view.y - length) * scroll / (pageHeight - view.y), width, length},
            .color = {0.5F, 0.5F, 0.5F, 0.6F},
            .cornerRadius = width};
}

/// Until `loading` has ended, or has a painting to take.
Wait NextPainting(std::shared_ptr<PageRenderer::Loading> loading) {
    return Wait([loading = std::move(loading)] { return loading->IsDone() || loading->HasPainting(); });
}

}  // namespace

/// A painted page, and the view that it was painted for.
struct WebView::Page {
    Page(Painting painting, const Placement& view)
        : painting(std::move(painting)), viewSize(view.size), density(view.scale.x) {}

    Painting painting;
    Vector2 viewSize;
    float density;
    /// Whether a layout for the view's present size has been asked for.
    bool relayoutAsked = false;
};

WebView::WebView() {
    // The display's, or one started with the view, so that it is ready by the time the first page has been
    // fetched. If it cannot be started, the first load says why.
    if (auto* const ahead = GetServices().Find<PageRenderer::Ahead>()) m_spare = ahead->Take();
    try {
        if (!m_spare) m_spare = std::make_shared<PageRenderer>();
    } catch (const std::runtime_error&) {
    }
}

WebView::~WebView() = default;

void WebView::Load(const std::string& url, AddressSpace reach) {
    m_page.reset();
    m_scroll = 0;
    m_state = State::Loading;
    m_url = EncodeUrl(url);
    m_reach = reach;
    StartRoutine(LoadPage(++m_latestLoad, m_url, m_reach));
}

pid_t WebView::RendererId() const {
    return m_renderer ? m_renderer->Id() : 0;
}

Routine WebView::LoadPage(int number, std::string url, AddressSpace reach) {
    try {
        // Started before the page is fetched, if not with the view, so that it loads meanwhile. A later load
        // replaces it.
        m_renderer = m_spare ? std::move(m_spare) : std::make_shared<PageRenderer>();
        const Placement view = PagePlacement(Placement::Of(Owner()));
        // A copy of the cache, which may be cleared while this waits; its files are shared, not copied.
        const auto loading =
            m_renderer->Load({.url = url,
                              .files = m_cache,
                              .viewSize = {std::max(view.size.x, 1.0F), std::max(view.size.y, 1.0F)},
                              .density = view.scale.x > 0 ? view.scale.x : 1,
                              .reach = reach});
        // A painting made while files are late shows at once, in place of what was there. The worker may have
        // let it go for a newer one meanwhile.
        for (;;) {
            co_await NextPainting(loading);
            if (number != m_latestLoad) co_return;
            if (loading->IsDone()) break;
            if (auto painting = loading->TakePainting())
                m_page = std::make_shared<Page>(std::move(*painting), view);
        }
        if (!loading->Succeeded()) throw std::runtime_error(loading->Error());
        // A load that ends with no painting of its own keeps the early one.
        if (auto painting = loading->TakePainting())
            m_page = std::make_shared<Page>(std::move(*painting), view);
        m_cache = std::move(loading->files);
        m_state = State::Loaded;
    } catch (const std::exception& error) {
        if (number != m_latestLoad) co_return;
        Log::Warning("the web view cannot show its page: {}", error.what());
        m_page.reset();
        m_state = State::Failed;
    }
    if (number == m_latestLoad) m_renderer.reset();
}

void WebView::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    if (!m_shown) return;
    items.push_back({BoxShape{.rect = placement.LocalRect(), .color = color}, placement});
    if (!m_page) return;

    const Placement view = PagePlacement(placement);
    const bool resized = std::round(view.size.x) != std::round(m_page->viewSize.x) ||
                         std::round(view.size.y) != std::round(m_page->viewSize.y) ||
                         std::abs(view.scale.x - m_page->density) > 0.01F;
    if (resized && !m_page->relayoutAsked && m_state == State::Loaded) {
        // The page stays as it was painted until the new one is ready.
        m_page->relayoutAsked = true;
        StartRoutine(LoadPage(++m_latestLoad, m_url, m_reach));
    }

    const Painting& page = m_page->painting;
    m_scroll = std::clamp(m_scroll, 0.0F, std::max(page.height - view.size.y, 0.0F));
    // By whole pixels, so that the bitmap is not smeared.
    const float density = m_page->density, scroll = std::round(m_scroll * density) / density;
    const Rect shown = view.LocalRect();
    const Picture& bitmap = page.bitmap;
    auto picture = std::shared_ptr<const Picture>(m_page, &bitmap);  // frames may outlive the page
    // On whole pixels of the screen too, or the bitmap would be filtered and blurred.
    const Vector2 corner = view.ToScreen(Vector2{0, -scroll});
    const Rect area{(std::round(corner.x) - corner.x) / view.scale.x,
                    -scroll + (std::round(corner.y) - corner.y) / view.scale.y,
                    static_cast<float>(bitmap.Width()) / density,
                    static_cast<float>(bitmap.Height()) / density};
    items.push_back({BoxShape{.rect = area, .picture = std::move(picture)}, view, shown});

    // The bitmap shows the words; they are there to be read. All of them are one item, however many there
    // are, so that a frame costs no more for them.
    if (!page.words.empty()) {
        auto words = std::shared_ptr<const std::vector<Word>>(m_page, &page.words);
        items.push_back({PaintedText{std::move(words), {0, -scroll}, shown}, view, shown});
    }
    if (page.height > view.size.y) items.push_back({ScrollBar(view.size, page.height, m_scroll), view});
}

void WebView::Bind(TemplateFields& fields) {
    Graphic::Bind(fields);
    fields.Read("zoom", zoom);
    if (zoom <= 0) throw JsonError(R"("zoom": expected a number above 0)");
}

void WebView::OnPointerDown(const PointerEvent& event) {
    m_dragY = PagePlacement(Placement::Of(Owner())).ToLocal(event.position).y;
}

void WebView::OnPointerDrag(const PointerEvent& event) {
    const float before = m_dragY;
    OnPointerDown(event);
    m_scroll += before - m_dragY;
}

void WebView::OnScroll(float steps) {
    m_scroll += steps * wheelStep;
}

Placement WebView::PagePlacement(const Placement& own) const {
    return {{own.size.x / zoom, own.size.y / zoom}, own.origin, {own.scale.x * zoom, own.scale.y * zoom}};
}

}  // namespace Platform
