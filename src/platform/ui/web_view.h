// Shows a web page: HTML, style sheets and PNG pictures, fetched over http or https. It runs no scripts
// and reads no local files. `color` is what lies behind the page. Main thread only.
//
// The page is laid out and painted by a page renderer program for each page (page_renderer.h; the first view
// takes the one that the display started ahead), so that a page that crashes or hangs the layout costs only
// that page: it then fails as a page that could not be fetched does. Frames go on meanwhile.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/page_protocol.h"
#include "platform/ui/pointer_handler.h"

namespace Platform {

class PageRenderer;

class WebView final : public Graphic, public PointerHandler {
public:
    enum class State { Empty, Loading, Loaded, Failed };

    WebView();
    ~WebView() override;

    /// Replaces the page; characters that an address may not hold are escaped. A failure is logged, and
    /// leaves the view blank. The page, and its redirects, come only from addresses within `reach`
    /// (`PageRenderer::Page::reach`): the reach of whoever named the page. Game code names its own pages,
    /// and so reaches all, this machine included, as its own requests do.
    void Load(const std::string& url, AddressSpace reach = AddressSpace::Local);
    /// It draws nothing before this.
    void Show() { m_shown = true; }
    /// Forgets what it has fetched, so that the next `Load` asks the server again. The page stays.
    void ClearCache() { m_cache.clear(); }

    /// `Loading` lasts until the page's style sheets and pictures have arrived or failed and the page has
    /// been painted. Meanwhile it may show the page painted with the files that came in time.
    State CurrentState() const { return m_state; }
    /// The process of its page renderer while it has one, else 0.
    pid_t RendererId() const;

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override;

    /// Canvas units to a CSS pixel.
    float zoom = 2;

protected:
    void Bind(TemplateFields& fields) override;

private:
    struct Page;

    Routine LoadPage(int number, std::string url, AddressSpace reach);
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnScroll(float steps) override;
    Placement PagePlacement(const Placement& own) const;

    /// The last page's files.
    PageProtocol::SharedFiles m_cache;
    std::shared_ptr<Page> m_page;
    std::shared_ptr<PageRenderer> m_renderer;
    /// For the first page.
    std::shared_ptr<PageRenderer> m_spare;
    std::string m_url;
    AddressSpace m_reach = AddressSpace::Local;
    State m_state = State::Empty;
    int m_latestLoad = 0;
    bool m_shown = false;
    /// In CSS pixels.
    float m_scroll = 0;
    float m_dragY = 0;
};

}  // namespace Platform
