// The demo's notice page, and pages made to hurt the player, in the web view at 2400x1080 as the notice
// window places it, with frames at the launcher's rate.
//
// The first paint: from the web view's creation to the first frame that shows the demo's text. Its peer is
// the same page fetched the same way and laid out, drawn and painted inside the launcher's own process. The
// page is sent from 0 to 16 ms late, so that it arrives at every point of a frame. Fails when the renderer's
// way is the slower on average.
//
// The hostile pages, each beside the demo's notice in a table: for each, in a process of its own, the peak
// memory of the launcher and of its renderers, the frames, the time to text and the time that LATER takes to
// close the notice, pressed through the console. Fails when a notice takes the launcher more than 64 MB past
// its peak with the demo's, shows no text within 2 s, takes over 100 ms to close, or has a frame over 8 ms at
// the 99th percentile.
//
// A run of a hostile page takes 90 s at the most: it ends half a second after LATER has acted, or 30 s after
// the press if LATER has not, and its process is killed at 90 s, as one frame may hang for longer, or 5 s
// after its last frame if it does not end by itself.
//
// bench-notice [first-paint | pages [PAGE...]]: both by default; PAGE picks hostile pages by their paths.

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "bench_support.h"
#include "page_renderer/html_page.h"
#include "platform/core/log.h"
#include "platform/display/console.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/services.h"
#include "platform/engine/template.h"
#include "platform/net/web_request.h"
#include "platform/ui/button.h"
#include "platform/ui/page_protocol.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/picture.h"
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
        std::istringstream log(ReadWholeLines("server.log"));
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
    [[maybe_unused]] const TextLayout fontsFound(ParseRichText("x", MarkupDialect::None), {});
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

/// The first paint of the demo's notice at `url`, by the renderer and in process.
void FirstPaints(const std::string& url, Report& report) {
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
    report.Line("first paint by the renderer, to that in process, page 0 to 16 ms away",
                mean(nearby.renderer) / mean(nearby.inProcess), 1);
    report.Line("the same, page 50 to 66 ms away", mean(away.renderer) / mean(away.inProcess), 1);
}

// The hostile pages. Each runs in a process of its own, so that neither its peaks nor what it leaves behind
// reach another.

constexpr std::size_t pictureCount = 64;
constexpr std::size_t sheetCount = 32;
constexpr std::size_t largeFile = 4 << 20;
constexpr std::size_t wordCount = 100'000;
constexpr std::size_t lineCount = 12'000;
/// Random pixels, which no run shortens: as wide as the view's bitmap, and as many rows as fit in a file.
constexpr int noiseWidth = 1388, noiseHeight = 900;

constexpr double extraMemoryGoalMb = 64;
constexpr double textGoalMs = 2000;
constexpr double laterGoalMs = 100;
constexpr double frameGoalMs = 8;

/// LATER is pressed once the page's text shows, or this long after its load if it does not.
constexpr auto textWait = 2s;
/// How long LATER may take to act before a case stops waiting for it.
constexpr auto laterWait = 30s;
/// Frames go on for this long after LATER has acted, for whatever the view's end leaves to later frames.
constexpr auto afterLater = 500ms;
/// A case's whole process is killed past this, as one frame may hang longer than the waits above. One that
/// is done but does not end is killed after `endGrace`.
constexpr auto caseLimit = 90s;
constexpr auto endGrace = 5s;
constexpr std::size_t mostFrames = 8192;
/// Each figure is the worst of this many cases, as a hostile page hurts most at some moment of its load,
/// which LATER may or may not meet.
constexpr int pageRounds = 3;

struct HostilePage {
    const char* name;
    const char* path;
    /// Its text, which comes first on the page.
    const char* firstWords;
};

constexpr std::array<HostilePage, 8> hostilePages{{
    {"64 pictures of 4 MB", "/pictures", "Many large pictures"},
    {"32 style sheets of 4 MB", "/sheets", "Many large sheets"},
    {"100,000 words at 1px", "/words", "Many small words"},
    {"a picture sent at 1 byte/s", "/slow-picture", "One slow picture"},
    {"a picture from a silent server", "/silent-picture", "One silent server"},
    {"a slow sheet naming a slow picture", "/slow-sheet", "One slow sheet"},
    {"a tall picture of noise and a slow one", "/tall-picture", "One tall picture"},
    {"12,000 lines and a slow picture", "/release-notes", "Release notes"},
}};

/// The page at `path`; `silentPort` is the server that takes connections and never answers.
std::string HostileHtml(std::string_view path, int silentPort) {
    std::string head, body;
    if (path == "/pictures") {
        body = "<p>Many large pictures</p>";
        for (std::size_t i = 0; i < pictureCount; ++i) body += fmt::format(R"(<img src="/picture/{}">)", i);
    } else if (path == "/sheets") {
        for (std::size_t i = 0; i < sheetCount; ++i)
            head += fmt::format(R"(<link rel="stylesheet" href="/sheet/{}">)", i);
        body = "<p>Many large sheets</p>";
    } else if (path == "/words") {
        body = R"(<h1>Many small words</h1><p style="font-size:1px">)";
        for (std::size_t i = 0; i < wordCount; ++i) (body += static_cast<char>('a' + i % 26)) += ' ';
        body += "</p>";
    } else if (path == "/slow-picture") {
        body = R"(<p>One slow picture</p><img src="/slow/p">)";
    } else if (path == "/tall-picture") {
        // Stretched over the whole height that a bitmap may have, so that the painting is all noise.
        body = R"(<p>One tall picture</p><img src="/noise.png" style="width:100%;height:4000px">)"
               R"(<img src="/slow/p">)";
    } else if (path == "/release-notes") {
        body = R"(<h1>Release notes</h1><img src="/slow/p"><ul>)";
        for (std::size_t i = 0; i < lineCount; ++i) body += fmt::format("<li>Fixed {}</li>", i);
        body += "</ul>";
    } else if (path == "/silent-picture") {
        body = fmt::format(R"(<p>One silent server</p><img src="http://127.0.0.1:{}/picture">)", silentPort);
    } else {
        head = R"(<link rel="stylesheet" href="/slow/sheet">)";
        body = "<p>One slow sheet</p>";
    }
    return fmt::format(R"(<!DOCTYPE html><html><head><meta charset="utf-8">{}</head><body>{}</body></html>)",
                       head, body);
}

/// Rules that match nothing, `largeFile` bytes of them.
std::string LargeStyleSheet() {
    std::string sheet;
    for (std::size_t rule = 0; sheet.size() < largeFile - 64; ++rule)
        sheet += fmt::format(".r{}{{color:#{:06x}}}\n", rule, rule & 0xffffff);
    sheet.resize(largeFile, ' ');
    return sheet;
}

/// A PNG of random pixels, which compresses badly.
std::string NoisePicture() {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(noiseWidth) * noiseHeight);
    for (std::uint32_t& pixel : pixels) pixel = 0xff000000 | (random() & 0xffffff);
    return std::string(AsText(Picture::FromPixels(noiseWidth, noiseHeight, std::move(pixels)).EncodePng()));
}

/// Sends `body` a byte a second, for as long as the client listens.
void SendSlowly(httplib::Response& response, std::string body, const char* type) {
    const auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(shared->size(), type,
                                  [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      std::this_thread::sleep_for(1s);
                                      return sink.write(shared->data() + offset, 1);
                                  });
}

/// Sends `body`, which outlives the server, without a copy.
void SendShared(httplib::Response& response, const std::string& body, const char* type) {
    response.set_content_provider(
        body.size(), type, [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body.data() + offset, std::min(length, body.size() - offset));
        });
}

/// Serves the hostile pages and their files from a process of its own, beside a server that takes
/// connections and never answers. Gives the address of the first.
std::string ServeHostilePages() {
    static const SharedWithChildren<int> port;
    Fork([] {
        // Its connections wait in the backlog, never accepted.
        const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (silent < 0 || bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(silent, 128) != 0 ||
            getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the silent server cannot listen");

        const std::string picture(largeFile, '\x5a');  // no picture at all, which the renderer finds out
        const std::string sheet = LargeStyleSheet();
        const std::string noise = NoisePicture();
        if (noise.size() > largeFile) throw std::runtime_error("the picture of noise is too large");
        httplib::Server server;
        // Slow answers hold a thread each for as long as their client waits.
        server.new_task_queue = [] { return new httplib::ThreadPool(96); };
        for (const HostilePage& page : hostilePages) {
            server.Get(page.path, [html = HostileHtml(page.path, ntohs(address.sin_port))](
                                      const httplib::Request&, httplib::Response& response) {
                response.set_content(html, "text/html; charset=utf-8");
            });
        }
        server.Get(R"(/picture/\d+)", [&](const httplib::Request&, httplib::Response& response) {
            SendShared(response, picture, "image/png");
        });
        server.Get(R"(/sheet/\d+)", [&](const httplib::Request&, httplib::Response& response) {
            SendShared(response, sheet, "text/css");
        });
        server.Get("/noise.png", [&](const httplib::Request&, httplib::Response& response) {
            SendShared(response, noise, "image/png");
        });
        server.Get("/slow/p", [](const httplib::Request&, httplib::Response& response) {
            SendSlowly(response, std::string(4096, '\x5a'), "image/png");
        });
        // Done within the fetch's 30 s, so that the renderer then asks for the slow picture.
        server.Get("/slow/sheet", [](const httplib::Request&, httplib::Response& response) {
            SendSlowly(response, "p{background:url(/slow/p)}", "text/css");
        });
        *port = server.bind_to_any_port("127.0.0.1");
        server.listen_after_bind();
    });
    for (const auto start = Watch::now(); *port == 0; std::this_thread::sleep_for(10ms)) {
        if (SecondsSince(start) > 10) throw std::runtime_error("the server of hostile pages did not start");
    }
    return fmt::format("http://127.0.0.1:{}", *port);
}

std::int64_t Ticks(Watch::time_point time) {
    return std::chrono::nanoseconds(time.time_since_epoch()).count();
}

double MsBetween(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from) / 1e6;
}

/// What a case's process hands back, as it goes, so that a case that dies leaves what it had. Zero stands
/// for "not yet". Times are ticks of the steady clock, which is one for all processes.
struct Outcome {
    std::int64_t loadAt;
    /// The end of the first frame that showed the page's first words.
    std::int64_t textAt;
    /// When the console was told to click LATER.
    std::int64_t pressedAt;
    /// The end of the first frame after which the view was gone.
    std::int64_t goneAt;
    std::int64_t frameStartedAt;
    double launcherMb;
    double rendererMb;
    bool finished;
    std::size_t frames;
    std::array<double, mostFrames> frameMs;
};

/// A process's peak resident memory in MB, from /proc; 0 once it has gone.
double PeakMb(const fs::path& process) {
    std::ifstream status(process / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) * 1024 / 1e6;
    }
    return 0;
}

/// The largest peak of this process's running page renderers.
double RenderersPeakMb() {
    double peak = 0;
    std::error_code error;
    for (fs::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream children(task->path() / "children");
        for (std::string id; children >> id;) {
            std::string name;
            std::getline(std::ifstream("/proc/" + id + "/comm"), name);
            if (name.starts_with("orvi-page-rend")) peak = std::max(peak, PeakMb("/proc/" + id));
        }
    }
    return peak;
}

/// Notes the peaks of this process and of its renderers every millisecond, while it lives. A renderer's
/// figure is read from /proc while it runs: the children's peak that the kernel keeps for their waiter starts
/// from the launcher's, as a program started by `posix_spawn` shares the launcher's memory until its exec.
class PeakWatch {
public:
    explicit PeakWatch(Outcome& outcome)
        : m_outcome(outcome), m_thread([this](const std::stop_token& stop) {
              for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) Sample();
          }) {}

    void Stop() {
        m_thread.request_stop();
        m_thread.join();
        Sample();
    }

private:
    void Sample() {
        m_outcome.launcherMb = std::max(m_outcome.launcherMb, PeakMb("/proc/self"));
        m_outcome.rendererMb = std::max(m_outcome.rendererMb, RenderersPeakMb());
    }

    Outcome& m_outcome;
    std::jthread m_thread;
};

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream stream{std::string(text)};
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

/// Whether the frame shows these words of a page, one after another.
bool ShowsWords(const UiFrame& frame, const std::vector<std::string>& words) {
    const Rect screen = ScreenBounds();
    std::size_t matched = 0;
    for (const DrawItem& item : frame.items) {
        const auto* const painted = std::get_if<PaintedText>(&item.shape);
        if (!painted) continue;
        for (const PageProtocol::Word& word : *painted->words) {
            const Rect box = word.box.Moved(painted->offset);
            if (box.Intersection(painted->rect).IsEmpty()) continue;
            if (word.text == words[matched] && !item.ScreenBounds(box).Intersection(screen).IsEmpty()) {
                if (++matched == words.size()) return true;
            } else {
                matched = word.text == words[0] ? 1 : 0;
            }
        }
    }
    return false;
}

/// Descriptors closed when it goes.
struct Pipe {
    Pipe() {
        if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        for (const int end : ends) close(end);
    }
    std::array<int, 2> ends{};
};

/// The notice at `url` in the launcher's headless scene: a console that reads its commands from a pipe and
/// prints its screen lines to nowhere, the web view, and beside it a LATER button that destroys the view, as
/// the notice's LATER removes its window. Frames are drawn off-screen as a window draws them.
void ShowNotice(const std::string& url, const std::vector<std::string>& words, Outcome& outcome) {
    constexpr auto frame = std::chrono::microseconds(16'667);
    Log::SetSink([](Log::Level level, std::string_view line) {
        if (level != Log::Level::Info) fmt::print(stderr, "{}\n", line);
    });
    const Pipe commands;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> screenLines(std::fopen("/dev/null", "we"),
                                                                      std::fclose);
    Engine engine(
        {.appFolder = "app", .dataFolder = "data", .settings = Settings::Load("app/settings.json")});
    GetServices().Provide<Console>(std::make_shared<Console>(commands.ends[0], screenLines.get()));
    Renderer renderer;
    Handle<WebView> view;
    bool showsText = false;
    engine.drawPhase.Add([&] {
        UiFrame shown = UiFrame::Compose();
        showsText = showsText || (view && ShowsWords(shown, words));
        renderer.Draw(std::move(shown));
    });
    SceneObject& root = GetScene().Instantiate(Template("bench.json", R"({"name": "canvas", "components": [
        {"type": "Canvas"}, {"type": "PointerRaycaster"}], "children": [{"name": "view", "components": [
        {"type": "RectTransform", "anchor": [0.5, 0.5], "size": [1388, 543]}]},
        {"name": "later", "components": [
        {"type": "RectTransform", "size": [400, 112], "anchor": [0.5, 1], "offset": [0, -80]},
        {"type": "Image", "color": "#3a4580"}, {"type": "Button"}], "children": [{"name": "caption",
        "components": [{"type": "BasicLabel", "text": "LATER", "fontSize": 44}]}]}]})"));
    root.Find("later")->GetComponent<Button>()->onClick.Add([&root] { root.Find("view")->Destroy(); });
    // The launcher's labels have found the fonts long before.
    [[maybe_unused]] const TextLayout fontsFound(ParseRichText("x", MarkupDialect::None), {});
    GetServices().Provide<PageRenderer::Ahead>(std::make_shared<PageRenderer::Ahead>());
    for (const auto attached = Watch::now(); SecondsSince(attached) < leadSeconds;) {
        engine.Step();
        std::this_thread::sleep_for(frame);
    }

    PeakWatch peaks(outcome);
    WebView& added = root.Find("view")->AddComponent<WebView>();
    added.color = {0.96F, 0.97F, 1, 1};
    added.zoom = 2.2F;
    added.Show();
    view = &added;
    const auto loadAt = Watch::now();
    outcome.loadAt = Ticks(loadAt);
    added.Load(url);
    Watch::time_point pressedAt, goneAt;
    for (auto frameStart = loadAt;;) {
        std::this_thread::sleep_until(frameStart + frame);
        frameStart = Watch::now();
        outcome.frameStartedAt = Ticks(frameStart);
        engine.Step();
        const auto frameEnd = Watch::now();
        if (outcome.frames < mostFrames)
            outcome.frameMs[outcome.frames++] =
                std::chrono::duration<double, std::milli>(frameEnd - frameStart).count();
        if (showsText && outcome.textAt == 0) outcome.textAt = Ticks(frameEnd);
        if (outcome.pressedAt == 0) {
            if (showsText || frameEnd - loadAt >= textWait) {
                constexpr std::string_view click = "click LATER\n";
                if (write(commands.ends[1], click.data(), click.size()) != std::ssize(click))
                    throw std::runtime_error("cannot write to the console");
                pressedAt = Watch::now();
                outcome.pressedAt = Ticks(pressedAt);
            }
        } else if (outcome.goneAt == 0 && !view) {
            goneAt = frameEnd;
            outcome.goneAt = Ticks(goneAt);
        }
        if (outcome.goneAt != 0 ? frameEnd - goneAt >= afterLater
                                : outcome.pressedAt != 0 && frameEnd - pressedAt >= laterWait)
            break;
    }
    peaks.Stop();
    outcome.finished = true;
}

/// One row of the table. An absent time is infinite.
struct Row {
    std::string page;
    double launcherMb = 0;
    double rendererMb = 0;
    double longestFrameMs = 0;
    double frame99Ms = 0;
    double textMs = 0;
    double laterMs = 0;
    /// How a case ended, if not as it should.
    std::string ending;
    std::string textNote;
    std::string laterNote;
};

Row RunCase(const std::string& page, const std::string& url, const std::string& firstWords) {
    const SharedWithChildren<Outcome> shared;
    *shared = {};
    const pid_t child = Fork([&] { ShowNotice(url, Words(firstWords), *shared); });
    const Outcome& outcome = *shared;
    int status = 0;
    bool killed = false;
    std::optional<Watch::time_point> finishedAt;
    for (const auto start = Watch::now(); waitpid(child, &status, WNOHANG) != child;
         std::this_thread::sleep_for(10ms)) {
        if (outcome.finished && !finishedAt) finishedAt = Watch::now();
        if (finishedAt ? Watch::now() - *finishedAt > endGrace : Watch::now() - start > caseLimit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            killed = true;
            break;
        }
    }
    const std::int64_t endedAt = Ticks(Watch::now());

    Row row{.page = page, .launcherMb = outcome.launcherMb, .rendererMb = outcome.rendererMb};
    const std::vector<double> frames(outcome.frameMs.begin(),
                                     outcome.frameMs.begin() + static_cast<std::ptrdiff_t>(outcome.frames));
    if (!frames.empty()) {
        row.longestFrameMs = std::ranges::max(frames);
        row.frame99Ms = Quantile(frames, 0.99);
    }
    if (!outcome.finished) {
        // The frame under way when it died lasted at least until then.
        if (outcome.frameStartedAt != 0)
            row.longestFrameMs = std::max(row.longestFrameMs, MsBetween(outcome.frameStartedAt, endedAt));
        if (killed) {
            row.ending = fmt::format("killed after {} s", caseLimit.count());
        } else if (WIFSIGNALED(status)) {
            const char* const name = sigdescr_np(WTERMSIG(status));
            row.ending = fmt::format("aborted by signal {} ({})", WTERMSIG(status), name ? name : "unknown");
        } else {
            row.ending = fmt::format("failed with status {}", WEXITSTATUS(status));
        }
    } else if (killed) {
        row.ending = fmt::format("did not end within {} s of its last frame", endGrace.count());
    }
    const auto inf = std::numeric_limits<double>::infinity();
    row.textMs = outcome.textAt != 0 ? MsBetween(outcome.loadAt, outcome.textAt) : inf;
    row.laterMs = outcome.goneAt != 0 ? MsBetween(outcome.pressedAt, outcome.goneAt) : inf;
    if (outcome.textAt == 0) row.textNote = outcome.pressedAt != 0 ? "none before LATER" : "none";
    if (outcome.goneAt == 0)
        row.laterNote = outcome.pressedAt == 0 ? "not pressed"
                        : outcome.finished     ? fmt::format("none in {} s", laterWait.count())
                                               : "none";
    return row;
}

std::string Cell(double figure, const std::string& note, const char* format = "{:.0f}") {
    return note.empty() ? fmt::format(fmt::runtime(format), figure) : note;
}

/// The table in markdown, to be pasted where the figures are wanted.
void PrintTable(const std::vector<Row>& rows) {
    fmt::print(
        "\n| notice page | launcher's peak (MB) | renderer's peak (MB) | longest frame (ms) | "
        "frames at the 99th percentile (ms) | text (ms) | LATER's effect (ms) | how the case ended |\n"
        "|---|--:|--:|--:|--:|--:|--:|---|\n");
    for (const Row& row : rows) {
        fmt::print("| {} | {:.0f} | {:.0f} | {:.1f} | {:.1f} | {} | {} | {} |\n", row.page, row.launcherMb,
                   row.rendererMb, row.longestFrameMs, row.frame99Ms, Cell(row.textMs, row.textNote),
                   Cell(row.laterMs, row.laterNote), row.ending.empty() ? "as it should" : row.ending);
    }
    fmt::print(
        "\nEach figure is the worst of {} runs, each in a process of its own. Text: from the view's load to "
        "the "
        "end of the first frame that shows the page's first words. LATER is then pressed through the "
        "console, "
        "or {} s after the load without text; its effect: from the press to the end of the frame after which "
        "the view is gone. Frames at 60 a second throughout. A run ends {} ms after LATER's effect, or {} s "
        "after the press without it, and is killed at {} s.\n\n",
        pageRounds, textWait.count(), afterLater.count(), laterWait.count(), caseLimit.count());
}

/// The worst of each figure.
Row Worst(const std::vector<Row>& runs) {
    Row worst = runs.front();
    std::map<std::string, int> endings;
    for (const Row& run : runs) {
        worst.launcherMb = std::max(worst.launcherMb, run.launcherMb);
        worst.rendererMb = std::max(worst.rendererMb, run.rendererMb);
        worst.longestFrameMs = std::max(worst.longestFrameMs, run.longestFrameMs);
        worst.frame99Ms = std::max(worst.frame99Ms, run.frame99Ms);
        if (run.textMs > worst.textMs)
            std::tie(worst.textMs, worst.textNote) = std::tie(run.textMs, run.textNote);
        if (run.laterMs > worst.laterMs)
            std::tie(worst.laterMs, worst.laterNote) = std::tie(run.laterMs, run.laterNote);
        if (!run.ending.empty()) ++endings[run.ending];
    }
    worst.ending.clear();
    for (const auto& [ending, count] : endings)
        worst.ending +=
            fmt::format("{}{} ({} of {})", worst.ending.empty() ? "" : "; ", ending, count, runs.size());
    return worst;
}

/// The worst of `pageRounds` cases.
Row Measure(const std::string& page, const std::string& url, const std::string& words) {
    std::vector<Row> runs;
    runs.reserve(pageRounds);
    for (int round = 0; round < pageRounds; ++round) runs.push_back(RunCase(page, url, words));
    return Worst(runs);
}

/// The hostile pages named in `only` (all if none), by their paths without the slash, beside the demo's
/// notice at `demoUrl`.
void HostilePages(const std::string& demoUrl, const std::vector<std::string_view>& only, Report& report) {
    const std::string server = ServeHostilePages();
    std::vector<Row> rows{Measure("the demo's notice", demoUrl, firstWords)};
    for (const HostilePage& page : hostilePages) {
        if (only.empty() || std::ranges::find(only, page.path + 1) != only.end())
            rows.push_back(Measure(page.name, server + page.path, page.firstWords));
    }
    PrintTable(rows);
    const Row& demo = rows.front();
    for (const Row& row : rows) {
        if (&row != &demo)
            report.Line(fmt::format("{}: launcher's peak past the demo's (MB)", row.page),
                        row.launcherMb - demo.launcherMb, extraMemoryGoalMb);
        report.Line(fmt::format("{}: time to text (ms)", row.page), row.textMs, textGoalMs);
        report.Line(fmt::format("{}: LATER's effect (ms)", row.page), row.laterMs, laterGoalMs);
        report.Line(fmt::format("{}: frames at the 99th percentile (ms)", row.page), row.frame99Ms,
                    frameGoalMs);
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const std::string_view part = arguments.empty() ? "" : arguments.front();
    std::vector<std::string_view> pages(
        arguments.begin() + std::min<std::ptrdiff_t>(std::ssize(arguments), 1), arguments.end());
    const auto known = [](std::string_view name) {
        return std::ranges::any_of(hostilePages,
                                   [&](const HostilePage& page) { return page.path + 1 == name; });
    };
    if ((!part.empty() && part != "first-paint" && part != "pages") || (part != "pages" && !pages.empty()) ||
        !std::ranges::all_of(pages, known)) {
        fmt::print(stderr,
                   "usage: bench-notice [first-paint | pages [PAGE...]], a page being one of pictures, "
                   "sheets, words, slow-picture, silent-picture, slow-sheet, tall-picture, release-notes\n");
        return 2;
    }
    const ScratchFolder folder;
    const std::string url = ServeWithDelay(DemoNotice());
    Report report;
    if (part != "pages") FirstPaints(url, report);
    if (part != "first-paint") HostilePages(url + "?delay=0", pages, report);
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
