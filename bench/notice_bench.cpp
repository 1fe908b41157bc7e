// The first paint of the demo's notice page, from the web view's creation to the first frame that shows its
// text, at 2400x1080 as the notice window places it, with frames at the launcher's rate. Its peer is the same
// page fetched the same way and laid out, drawn and painted inside the launcher's own process. The page is
// sent from 0 to 16 ms late, so that it arrives at every point of a frame. Fails when the renderer's way is
// the slower on average.

#include <fmt/core.h>
#include <httplib.h>

#include <fstream>
#include <numeric>
#include <optional>
#include <thread>

#include "bench_support.h"
#include "page_renderer/html_page.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/services.h"
#include "platform/engine/template.h"
#include "platform/net/web_request.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/renderer.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/screen_reader.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/web_view.h"

using namespace Bench;
using namespace Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int rounds = 3;
/// From the display's attaching to the creation of the notice's view.
constexpr double leadSeconds = 0.09;
constexpr const char* firstWords = "What is new";

/// The page laid out where the frames run, as the web view did before it had a renderer.
class InProcessPage final : public Graphic {
public:
    void Load(std::string url) { StartRoutine(LoadPage(std::move(url))); }

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override {
        items.push_back({BoxShape{.rect = placement.LocalRect(), .color = color}, placement});
        if (!m_page) return;
        const Placement view{{placement.size.x / zoom, placement.size.y / zoom},
                             placement.origin,
                             {placement.scale.x * zoom, placement.scale.y * zoom}};
        for (const DrawItem& item : m_page->Draw(view.size, 0, view.size.y))
            items.emplace_back(item).placement = view;
    }

    float zoom = 2.2F;

private:
    Routine LoadPage(std::string url) {
        const auto request = WebRequest::Send({.url = url, .timeout = 30s});
        co_await request;
        if (!request->Succeeded()) throw std::runtime_error(request->Error());
        m_page.emplace(url, HtmlPage::Files{{url, request->Reply().body}});
    }

    std::optional<HtmlPage> m_page;
};

/// The demo's notice, as orvi-devserver serves it.
std::string DemoNotice() {
    fs::copy(ProgramFolder() / "../../demo/app", "app", fs::copy_options::recursive);
    StartShell(
        fmt::format("exec '{}/orvi-devserver' --app app --point app --cdn app --free-ports >server.log",
                    ProgramFolder().string()));
    for (const auto start = Watch::now();; std::this_thread::sleep_for(10ms)) {
        std::ifstream log("server.log");
        std::string word, address;
        if (log >> word >> word >> address) {
            httplib::Client client(address);
            if (const auto reply = client.Get("/notice"); reply && reply->status == 200) return reply->body;
        }
        if (SecondsSince(start) > 10) throw std::runtime_error("the server did not start");
    }
}

/// Serves `page` at /notice?delay=MS after that many milliseconds. Gives its address.
std::string ServeWithDelay(const std::string& page) {
    static const SharedWithChildren<int> port;
    Fork([&] {
        httplib::Server server;
        server.Get("/notice", [&](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::stoi(request.get_param_value("delay"))));
            response.set_content(page, "text/html; charset=utf-8");
        });
        *port = server.bind_to_any_port("127.0.0.1");
        server.listen_after_bind();
    });
    for (const auto start = Watch::now(); *port == 0; std::this_thread::sleep_for(10ms)) {
        if (SecondsSince(start) > 10) throw std::runtime_error("the server did not start");
    }
    return fmt::format("http://127.0.0.1:{}/notice", *port);
}

/// How long the first paint took, in milliseconds: from the creation of the view to the end of the first
/// frame that shows the page's first words, and the longest frame meanwhile. As in the notice window, the
/// page is loaded in the next frame, and frames come at the launcher's rate.
struct Paint {
    double first = 0;
    double longestFrame = 0;
};

template <typename View>
Paint FirstPaint(const std::string& url) {
    constexpr auto frame = std::chrono::microseconds(16'667);
    Log::SetSink([](Log::Level, std::string_view) {});
    Engine engine(
        {.appFolder = "app", .dataFolder = "data", .settings = Settings::Load("app/settings.json")});
    Renderer renderer;
    engine.drawPhase.Add([&] { renderer.Draw(UiFrame::Compose()); });
    SceneObject& root = GetScene().Instantiate(Template("bench.json", R"({"name": "canvas", "components": [
        {"type": "Canvas"}], "children": [{"name": "view", "components": [
        {"type": "RectTransform", "anchor": [0.5, 0.5], "size": [1388, 543]}]}]})"));
    // The launcher's labels have found the fonts long before.
    TextLayout(ParseRichText("x", MarkupDialect::None), {});
    // The launcher attaches its display, and with it starts a page renderer ahead. Its notice opens once the
    // version service has answered: in the demo, 93 to 96 ms after that.
    if constexpr (std::is_same_v<View, WebView>)
        GetServices().Provide<PageRenderer::Ahead>(std::make_shared<PageRenderer::Ahead>());
    for (const auto attached = Watch::now(); SecondsSince(attached) < leadSeconds;) {
        engine.Step();
        std::this_thread::sleep_for(frame);
    }

    Paint paint;
    const auto start = Watch::now();
    View& view = root.Find("view")->AddComponent<View>();
    view.color = {0.96F, 0.97F, 1, 1};
    view.zoom = 2.2F;
    if constexpr (std::is_same_v<View, WebView>) view.Show();
    for (auto next = start + frame; DescribeScreen().find(firstWords) == std::string::npos; next += frame) {
        if (SecondsSince(start) > 30) throw std::runtime_error("the page was not shown");
        std::this_thread::sleep_until(next);
        const auto frameStart = Watch::now();
        engine.Step();
        if (next == start + frame) view.Load(url);
        paint.longestFrame = std::max(paint.longestFrame, SecondsSince(frameStart) * 1000);
    }
    paint.first = SecondsSince(start) * 1000;
    return paint;
}

/// In a process of its own, as the notice opens once in a launcher's process.
template <typename View>
Paint Measure(const std::string& url) {
    const SharedWithChildren<Paint> paint;
    Join(Fork([&] { *paint = FirstPaint<View>(url); }));
    return *paint;
}

}  // namespace

int main() try {
    const ScratchFolder folder;
    const std::string url = ServeWithDelay(DemoNotice());
    // The page arrives at each point of a frame in turn, as a fetch takes however long it takes: over
    // loopback, and from a server 50 ms away, the nearest that players are.
    struct Times {
        std::vector<double> inProcess, renderer, inProcessFrame, rendererFrame;
        void Add(Paint inProcessPaint, Paint rendererPaint) {
            inProcess.push_back(inProcessPaint.first);
            renderer.push_back(rendererPaint.first);
            inProcessFrame.push_back(inProcessPaint.longestFrame);
            rendererFrame.push_back(rendererPaint.longestFrame);
        }
    };
    Times atOnce, nearby, away;
    for (int round = 0; round < rounds; ++round) {
        for (int delay = 0; delay < 17; delay += 2) {
            for (const int distance : {0, 50}) {
                const std::string delayed = fmt::format("{}?delay={}", url, distance + delay);
                const Paint inProcess = Measure<InProcessPage>(delayed);
                const Paint renderer = Measure<WebView>(delayed);
                (distance == 0 ? nearby : away).Add(inProcess, renderer);
                if (distance + delay == 0) atOnce.Add(inProcess, renderer);
            }
        }
    }
    const auto mean = [](const std::vector<double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    };
    fmt::print(
        "first paint of the demo's notice, page sent at once (median of {}): in process {:.1f} ms, "
        "by the renderer {:.1f} ms\n",
        rounds, Quantile(atOnce.inProcess, 0.5), Quantile(atOnce.renderer, 0.5));
    for (const auto& [times, late] : {std::pair{&nearby, "0 to 16"}, std::pair{&away, "50 to 66"}}) {
        fmt::print(
            "the same, the page sent {} ms late (mean of {}): in process {:.1f} ms, by the renderer {:.1f} "
            "ms; "
            "longest frame meanwhile, at the 90th percentile: {:.1f} ms and {:.1f} ms\n",
            late, times->inProcess.size(), mean(times->inProcess), mean(times->renderer),
            Quantile(times->inProcessFrame, 0.9), Quantile(times->rendererFrame, 0.9));
    }
    Report report;
    report.Line("first paint by the renderer, to that in process, page 0 to 16 ms away",
                mean(nearby.renderer) / mean(nearby.inProcess), 1);
    report.Line("the same, page 50 to 66 ms away", mean(away.renderer) / mean(away.inProcess), 1);
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
