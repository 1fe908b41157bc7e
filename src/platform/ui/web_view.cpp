#include "platform/ui/web_view.h"

#include "platform/core/log.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"
#include "platform/net/web_request.h"
#include "platform/ui/html_page.h"

namespace Platform {
namespace {

using namespace std::chrono_literals;

const bool registered = RegisterComponent<WebView>("WebView");

constexpr std::size_t largestDocument = 512 << 10;
constexpr std::size_t largestFile = 4 << 20;
constexpr std::size_t mostFilesAtOnce = 32;
/// The page names style sheets, and those name pictures and further style sheets.
constexpr int roundsOfFiles = 2;
constexpr float wheelStep = 48;

std::shared_ptr<WebRequest> Fetch(const std::string& url, std::size_t largest) {
    return WebRequest::Send({.url = url, .timeout = 30s, .stallTimeout = 15s, .maxBodySize = largest});
}

BoxShape ScrollBar(Vector2 view, float pageHeight, float scroll) {
    constexpr float width = 4;
    const float length = std::max(view.y * view.y / pageHeight, 4 * width);
    return {.rect = {view.x - 2 * width, (view.y - length) * scroll / (pageHeight - view.y), width, length},
            .color = {0.5F, 0.5F, 0.5F, 0.6F},
            .cornerRadius = width};
}

}  // namespace

void WebView::Load(const std::string& url) {
    m_page.reset();
    m_scroll = 0;
    m_state = State::Loading;
    StartRoutine(LoadPage(++m_latestLoad, EncodeUrl(url)));
}

Routine WebView::LoadPage(int number, std::string url) {
    // A copy, because the cache may be cleared while this waits.
    HtmlPage::Files files = m_cache;
    try {
        if (!files.contains(url)) {
            const auto request = Fetch(url, largestDocument);
            co_await request;
            if (!request->Succeeded()) throw std::runtime_error(request->Error());
            files[url] = request->Reply().body;
        }
        for (int round = 0; number == m_latestLoad; ++round) {
            m_page = std::make_shared<HtmlPage>(url, files);
            std::vector<std::pair<std::string, std::shared_ptr<WebRequest>>> requests;
            for (const std::string& file : m_page->MissingFiles()) {
                if (round < roundsOfFiles && requests.size() < mostFilesAtOnce)
                    requests.emplace_back(file, Fetch(file, largestFile));
            }
            if (requests.empty()) {
                m_cache = std::move(files);
                m_state = State::Loaded;
                break;
            }
            for (const auto& request : requests) {
                co_await request.second;
                files[request.first] = request.second->Succeeded() ? request.second->Reply().body : Bytes();
            }
        }
    } catch (const std::exception& error) {
        if (number != m_latestLoad) co_return;
        Log::Warning("the web view cannot show its page: {}", error.what());
        m_page.reset();
        m_state = State::Failed;
    }
}

void WebView::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    if (!m_shown) return;
    items.push_back({BoxShape{.rect = placement.LocalRect(), .color = color}, placement});
    if (!m_page) return;

    const Placement view = PagePlacement(placement);
    const float height = m_page->Height(view.size);
    m_scroll = std::clamp(m_scroll, 0.0F, std::max(height - view.size.y, 0.0F));
    for (const DrawItem& item : m_page->Draw(view.size, m_scroll)) items.emplace_back(item).placement = view;
    if (height > view.size.y) items.push_back({ScrollBar(view.size, height, m_scroll), view});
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
