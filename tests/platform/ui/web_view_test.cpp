#include "platform/ui/web_view.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "failing_allocations.h"
#include "pixels.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/engine/services.h"
#include "platform/net/http_client.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_reader.h"
#include "platform/ui/ui_frame.h"
#include "support/http_test_server.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/ui_test.h"

using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// Serves `files`, with a Content-Type from `types` where it has one, and notes the paths asked for. On
/// purpose, "/slow" waits for `slowMayAnswer`; "/silent…" answers once released;
/// "/late…" once `lateMayAnswer` is set, or released; "/trickle…" sends a byte a second until released.
struct Site {
    ~Site() { Release(); }

    void Release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    /// Until the next release.
    void Hold() {
        const std::lock_guard lock(mutex);
        released = false;
    }

    /// Whether it was released within `wait`.
    bool WaitForRelease(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, [&] { return released; });
    }

    void LetLateFilesAnswer() {
        const std::lock_guard lock(mutex);
        lateMayAnswer = true;
        changed.notify_all();
    }

    std::vector<std::string> Asked() {
        const std::lock_guard lock(mutex);
        return asked;
    }

    std::map<std::string, std::string> files;
    std::map<std::string, std::string> types;
    std::atomic<int> requests = 0;
    std::vector<std::string> asked;
    std::promise<void> slowMayAnswer;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool lateMayAnswer = false;
    HttpTestServer server{[this](httplib::Server& routes) {
        routes.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            {
                const std::lock_guard lock(mutex);
                asked.push_back(request.path);
            }
            if (request.path == "/slow") slowMayAnswer.get_future().wait();
            if (request.path.starts_with("/silent")) WaitForRelease(1h);
            if (request.path.starts_with("/late")) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return released || lateMayAnswer; });
            }
            if (request.path.starts_with("/trickle")) {
                response.set_chunked_content_provider("image/png",
                                                      [this](std::size_t, httplib::DataSink& sink) {
                                                          if (!WaitForRelease(1s)) return sink.write("x", 1);
                                                          sink.done();
                                                          return true;
                                                      });
                return;
            }
            const auto file = files.find(request.path);
            response.status = file == files.end() ? 404 : 200;
            if (file != files.end()) response.body = file->second;
            if (const auto type = types.find(request.path); type != types.end())
                response.set_header("Content-Type", type->second);
        });
    }};
};

/// The page renderers that this process has started and not yet waited for, by `ps`: an ended one that has
/// not been waited for is listed by its short name.
std::vector<std::string> Renderers() {
    Testing::Process ps({"ps", "-o", "stat=,args=", "--ppid", std::to_string(getpid())});
    // Status 1 when it lists none.
    if (const auto status = ps.Wait(); !status || *status > 1)
        throw std::runtime_error("ps failed: " + ps.Errors());
    const std::string listing = ps.Output();
    std::vector<std::string> found;
    for (const std::string_view line : Platform::Split(listing, '\n')) {
        if (line.find("orvi-page-rende") != std::string_view::npos) found.emplace_back(line);
    }
    return found;
}

/// Whether it has been waited for, or is still there, as a zombie perhaps.
bool IsGone(pid_t process) {
    return !std::filesystem::exists(fmt::format("/proc/{}", process));
}

/// Processor time that a process has used, in seconds.
double ProcessorSeconds(pid_t process) {
    std::ifstream stat(fmt::format("/proc/{}/stat", process));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// A picture that shows as one green pixel, with nothing after its end up to `size` bytes.
std::string PaddedPicture(std::size_t size) {
    std::string png(AsText(Picture(1, 1, green).EncodePng()));
    png.resize(size, '\0');
    return png;
}

/// Random pixels, which no run of the renderer's answer shortens.
std::string NoisePicture(int width, int height) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : pixels) pixel = 0xff000000 | (random() & 0xffffff);
    return std::string(AsText(Picture::FromPixels(width, height, std::move(pixels)).EncodePng()));
}

/// A page of `count` such pictures, each shown 10 by 10, named "/p0.png" on.
std::string PicturesPage(Site& site, int count, std::size_t size) {
    std::string page = "<style>body { margin: 0 } img { width: 10px; height: 10px }</style><p>news</p>";
    for (int i = 0; i < count; ++i) {
        page += fmt::format(R"(<img src="p{}.png">)", i);
        site.files[fmt::format("/p{}.png", i)] = PaddedPicture(size);
    }
    return page;
}

/// How many of those pictures the screen shows: each is 20 by 20 pixels.
int PicturesShown(const Picture& shot) {
    int pixels = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) pixels += shot.Pixel(x, y) == green ? 1 : 0;
    }
    return pixels / 400;
}

/// A server that speaks HTTP by hand, on loopback, so that it can lie: "/lie…" announces half of its file and
/// sends that half, and the rest before its answer to the next request on the same connection, as a server
/// that sends more than it announced does once the client has taken the connection up again. Each
/// connection stays open for further requests.
class HandMadeServer {
public:
    explicit HandMadeServer(std::map<std::string, std::string> files) : m_files(std::move(files)) {
        m_port = BindToLoopback(m_listener);
        EXPECT_EQ(listen(m_listener, 16), 0);
        m_accepting = std::thread([this] { Accept(); });
    }
    ~HandMadeServer() {
        shutdown(m_listener, SHUT_RDWR);
        m_accepting.join();
        {
            const std::lock_guard lock(m_mutex);
            for (const int connection : m_connections) shutdown(connection, SHUT_RDWR);
        }
        for (std::thread& serving : m_serving) serving.join();
        for (const int connection : m_connections) close(connection);
        close(m_listener);
    }

    std::string Url(const std::string& path) const {
        return fmt::format("http://127.0.0.1:{}{}", m_port, path);
    }

private:
    void Accept() {
        for (;;) {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            const std::lock_guard lock(m_mutex);
            m_connections.push_back(connection);
            m_serving.emplace_back([this, connection] { Serve(connection); });
        }
    }

    void Serve(int connection) const {
        std::string received, owed;
        for (char buffer[4096];;) {
            const std::size_t end = received.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) return;
                received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            const std::size_t pathStart = received.find(' ') + 1;
            const std::string path = received.substr(pathStart, received.find(' ', pathStart) - pathStart);
            received.erase(0, end + 4);
            const auto file = m_files.find(path);
            const std::string body = file == m_files.end() ? "" : file->second;
            const std::size_t announced = path.starts_with("/lie") ? body.size() / 2 : body.size();
            const std::string reply = std::exchange(owed, body.substr(announced)) +
                                      fmt::format("HTTP/1.1 {}\r\nContent-Length: {}\r\n\r\n{}",
                                                  file == m_files.end() ? "404 Not Found" : "200 OK",
                                                  announced, body.substr(0, announced));
            if (send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(reply.size()))
                return;
        }
    }

    const std::map<std::string, std::string> m_files;
    int m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
    std::thread m_accepting;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_serving;
};

struct WebViewTest : Site, UiTest {
    WebViewTest() { view.Show(); }

    WebView::State Load(const std::string& url) {
        view.Load(url);
        EXPECT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));
        return view.CurrentState();
    }

    /// The screen as a page that cannot be fetched leaves it, with a button over the view.
    Picture AfterAFailedDownload() {
        EXPECT_EQ(Load(server.Url("/absent")), WebView::State::Failed);
        return RenderScreen();
    }

    /// Beside the view.
    void ShowButton() {
        Show(
            R"({"name": "close", "components": [{"type": "RectTransform", "anchor": [1, 0], "size": [40, 40]},
                                                 {"type": "Image"}, {"type": "Button"}]})");
    }

    /// Another view, whose renderers have these limits.
    WebView& ViewWith(const PageRenderer::Limits& limits) {
        GetServices().Provide<PageRenderer::Limits>(std::make_shared<PageRenderer::Limits>(limits));
        auto& other =
            *Show(R"({"name": "other", "components": [{"type": "RectTransform"}, {"type": "WebView"}]})")
                 .GetComponent<WebView>();
        other.Show();
        return other;
    }

    WebView& view =
        *Show(R"({"name": "view", "components": [{"type": "RectTransform", "margins": [0, 50, 0, 0]},
                                                             {"type": "WebView"}]})")
             .GetComponent<WebView>();
};

TEST_F(WebViewTest, ShowsAPageWithItsStyleSheetsAndPictures) {
    files["/news/新 版.html"] = R"(<title>unseen</title><link rel="stylesheet" href="../css/a.css">
        <script>document.write("unseen")</script><div></div><img src="dot.png"><img src="absent.png">
        <p style="color: #00f">Version <b>2</b>.0 更新公告</p>)";
    files["/css/a.css"] = "@import url(a.css); @import url(b.css); body, p { margin: 0; font-size: 10px }";
    files["/css/b.css"] = "div { width: 50%; height: 10px; background: #f00 }";
    files["/news/dot.png"] = AsText(Picture(8, 6, green).EncodePng());

    ASSERT_EQ(Load(server.Url("/news/新 版.html")), WebView::State::Loaded);
    const Picture shot = RenderScreen();
    EXPECT_EQ(Extent(shot, red), (Rect{0, 50, 200, 20}));
    EXPECT_EQ(Extent(shot, green).width, 16);
    // The text is in the page's bitmap, below the box and the pictures, and is read from there.
    const Rect text = Extent(shot, blue);
    EXPECT_GE(text.y, 70 + 12);
    EXPECT_GT(text.width, 100);
    EXPECT_THAT(VisibleTexts(), ElementsAre("Version 2.0 更新公告"));
}

/// `text` in UTF-16LE, after its byte order mark.
std::string Utf16LeWithMark(std::string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : ToUtf16(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(WebViewTest, ReadsAPageInTheEncodingThatItIsDeclaredInAsABrowserDoes) {
    const struct {
        std::string_view how;
        std::string page;
        std::string contentType;
        std::string_view words;
    } cases[] = {
        {"UTF-8 when nothing says otherwise", "<p>Grüße 中文</p>", "text/html", "Grüße 中文"},
        {"UTF-16 by its byte order mark, whatever the transfer says",
         Utf16LeWithMark("<meta charset=gbk><p>UTF-16 中文</p>"), "text/html; charset=gbk", "UTF-16 中文"},
        {"GBK by a meta charset",
         "<meta charset=\"gbk\"><p>\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xB9\xAB\xB8\xE6</p>", "", "简体中文公告"},
        {"GB18030 by the transfer's charset, which beats the markup's",
         "<meta charset=big5><p>\x81\x30\x86\x38 \xD6\xD0\xCE\xC4</p>", "text/html; charset=GB18030",
         "À 中文"},
        {"Shift_JIS by http-equiv",
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
         "<p>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xA8\x92\x6D\x82\xE7\x82\xB9</p>",
         "", "日本語のお知らせ"},
        {"Big5 by a meta charset after a comment that names another",
         "<!-- <meta charset=gbk> --><meta "
         "charset='big5'><p>\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xA4\xBD\xA7\x69</p>",
         "", "繁體中文公告"},
        {"windows-1252 by the label latin1", "<meta charset=latin1><p>caf\xE9 \x80\x35</p>", "", "café €5"},
    };
    for (const auto& [how, page, contentType, words] : cases) {
        files["/"] = page;
        types["/"] = contentType;
        view.ClearCache();
        ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded) << how;
        EXPECT_THAT(VisibleTexts(), ElementsAre(words)) << how;
    }
}

TEST_F(WebViewTest, APagesDecodedTextIsBoundedAtTwiceItsLargestBytes) {
    // 400 KB of euro signs in windows-1252 are 1.2 MB of UTF-8.
    files["/euros"] = "<meta charset=latin1><p>news</p>" + std::string(400'000, '\x80');
    EXPECT_EQ(Load(server.Url("/euros")), WebView::State::Failed);
    EXPECT_TRUE(log.Contains("longer than 1048576 bytes, once decoded from windows-1252"));
    // 500 KB of GBK are 750 KB.
    files["/gbk"] =
        "<meta charset=gbk><p>\xD6\xD0</p><!--" + ReplaceAll(std::string(250'000, '*'), "*", "\xD6\xD0");
    EXPECT_EQ(Load(server.Url("/gbk")), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("中"));
}

TEST_F(WebViewTest, ReadsAStyleSheetInTheEncodingThatItIsDeclaredIn) {
    // The rule matches only if the class's name is read as written.
    files["/"] = R"(<link rel="stylesheet" href="s.css"><div class="新"></div><p>news</p>)";
    const struct {
        std::string_view how;
        std::string sheet;
        std::string contentType;
    } cases[] = {
        {"@charset", "@charset \"gbk\"; .\xD0\xC2 { height: 10px; background: #f00 }", "text/css"},
        {"the transfer's charset", ".\x90\x56 { height: 10px; background: #f00 }",
         "text/css; charset=shift_jis"},
        {"a byte order mark, over the transfer's charset",
         Utf16LeWithMark(".新 { height: 10px; background: #f00 }"), "text/css; charset=gbk"},
        {"UTF-8 when nothing says otherwise", ".新 { height: 10px; background: #f00 }", ""},
    };
    for (const auto& [how, sheet, contentType] : cases) {
        files["/s.css"] = sheet;
        types["/s.css"] = contentType;
        view.ClearCache();
        ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded) << how;
        EXPECT_FALSE(Extent(RenderScreen(), red).IsEmpty()) << how;
    }
}

TEST_F(WebViewTest, AnImportIsFetchedInEveryFormThatCssWritesIt) {
    files["/a.css"] = "div { height: 10px; background: #f00 }";
    for (const std::string_view rule : {
             "@import url(a.css);",
             "@import url(\"a.css\");",
             "@import url('a.css');",
             "@import \"a.css\";",
             "@import 'a.css';",
             "@import \"a.css\" screen;",
             "@import url(a.css) screen and (min-width: 10px);",
             "@import 'a.css' screen, print;",
         }) {
        files["/"] = fmt::format("<style>{}</style><div></div><p>news</p>", rule);
        view.ClearCache();
        const std::size_t before = Asked().size();
        ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded) << rule;
        const std::vector<std::string> asked = Asked();
        EXPECT_THAT(std::vector(asked.begin() + static_cast<std::ptrdiff_t>(before), asked.end()),
                    ElementsAre("/", "/a.css"))
            << rule;
        EXPECT_FALSE(Extent(RenderScreen(), red).IsEmpty()) << rule;
    }
    // Its media are honoured as a <link media>'s are.
    files["/"] = "<style>@import \"a.css\" print;</style><div></div><p>news</p>";
    view.ClearCache();
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    EXPECT_EQ(Asked().back(), "/a.css");
    EXPECT_TRUE(Extent(RenderScreen(), red).IsEmpty());
}

TEST_F(WebViewTest, ExpandsCustomPropertiesUnlessTheyFormACircle) {
    files["/"] = R"(<link rel="stylesheet" href="a.css">
        <style>html { --brand: #f00; --panel: var(--brand); --own: var(--own); --ping: var(--pong) }
               div { background: var(--panel); color: var(--own) }</style>
        <div>one</div><p style="--inline: var(--inline); color: var(--inline);">two <b>three)";
    files["/a.css"] = "html { --pong: var( --ping ) } b { color: var(--pong) }";
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    EXPECT_FALSE(Extent(RenderScreen(), red).IsEmpty());
}

TEST_F(WebViewTest, LeavesOutPicturesOnceThePageHasTooManyPixels) {
    files["/"] = R"(<style>img { width: 10px; height: 10px }</style>
                    <img src="large.png"><img src="large.png?again"><img src="small.png">)";
    files["/large.png"] = AsText(Picture(2900, 2900, red).EncodePng());
    files["/small.png"] = AsText(Picture(1, 1, green).EncodePng());
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    const Picture shot = RenderScreen();
    EXPECT_EQ(Extent(shot, red).width, 20);
    EXPECT_EQ(Extent(shot, green).width, 20);
}

TEST_F(WebViewTest, ScrollsByWheelAndDragWithinThePageAndTheView) {
    files["/"] = R"(<body style="margin: 0"><div style="height: 200px; background: #f00">top</div>
                    <div style="height: 25px; background: #00f">end</div>)";
    Load(server.Url("/"));
    Pointer::Scroll({200, 100}, -3);
    EXPECT_THAT(VisibleTexts(), ElementsAre("top"));

    Pointer::Scroll({200, 100}, 100);
    EXPECT_THAT(VisibleTexts(), ElementsAre("end"));
    EXPECT_EQ(Extent(RenderScreen(), red), (Rect{0, 50, 400, 100}));

    Pointer pointer;
    pointer.Press({200, 100});
    pointer.Move({200, 130});
    EXPECT_EQ(Extent(RenderScreen(), blue).y, 180);
}

TEST_F(WebViewTest, IsLaidOutAgainForANewSizeAndKeepsTheOldPaintingMeanwhile) {
    files["/"] = R"(<body style="margin: 0"><div style="width: 50%; height: 10px; background: #f00"></div>
                    <p style="margin: 0; font-size: 10px">news</p>)";
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    EXPECT_EQ(Extent(RenderScreen(), red).width, 200);

    view.Owner().GetComponent<RectTransform>()->offsetMax.x = -200;
    EXPECT_EQ(Extent(RenderScreen(), red).width, 200);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    EXPECT_TRUE(StepUntil([&] { return Extent(RenderScreen(), red).width == 100; }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(WebViewTest, APageOfManySmallWordsIsReadOnceAsItStandsAndFramesStayShort) {
    constexpr int words = 20'000;
    std::string page = "<body style='margin: 0; width: 1000px; font-size: 1px; line-height: 1px'>";
    for (int word = 0; word < words; ++word) page += "a ";
    files["/"] = page;
    // Wide enough that the whole page shows.
    view.zoom = 0.25F;
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);

    // As the window and the console do each frame, timed by the processor time that they take.
    Renderer renderer;
    std::string screen;
    std::vector<double> frames;
    const auto drawing = GetEngine().drawPhase.Subscribe([&] {
        const double start = ThreadProcessorSeconds();
        renderer.Draw(UiFrame::Compose());
        screen = DescribeScreen();
        frames.push_back(ThreadProcessorSeconds() - start);
    });
    for (int frame = 0; frame < 11; ++frame) Step();
    EXPECT_EQ(std::ranges::count(screen, 'a'), words);
    EXPECT_EQ(std::ranges::count(screen, '|'), 0);

    // A frame that has not changed is not read again.
    const double first = frames.front();
    std::ranges::sort(frames);
    EXPECT_LT(frames[frames.size() / 2], first / 10);
}

TEST_F(WebViewTest, ReadsNoLocalFiles) {
    const std::string page = "file://" + WriteFile(dataFolder / "page.html", "secret").string();
    const std::string sheet = WriteFile(dataFolder / "a.css", "body { background: #f00 }");
    const std::string picture = WriteFile(dataFolder / "a.png", AsText(Picture(9, 9, red).EncodePng()));
    files["/"] = fmt::format(R"(<link rel="stylesheet" href="file://{}"><img src="file://{}">
                                <base href="file:///"><img src="{}">public)",
                             sheet, picture, picture);
    EXPECT_EQ(Load(page), WebView::State::Failed);
    EXPECT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    EXPECT_TRUE(Extent(RenderScreen(), red).IsEmpty());
}

TEST_F(WebViewTest, APageThatCannotBeShownLeavesTheRestUsable) {
    ShowButton();
    files["/deep"] = ReplaceAll(std::string(3000, '*'), "*", "<div>");
    files["/huge"] = std::string(600'000, 'x');
    for (const std::string& url :
         {server.Url("/absent"), server.Url("/deep"), server.Url("/huge"), {"no address"}}) {
        log.Clear();
        EXPECT_EQ(Load(url), WebView::State::Failed) << url;
        EXPECT_TRUE(log.Contains("the web view cannot show its page")) << url;
        EXPECT_TRUE(ClickButton("close"));
    }
    for (const char* odd : {"", "\xff\xfe<p>\xe4</b></table><img><link><base><li>", "<frameset>"}) {
        files["/odd"] = odd;
        view.ClearCache();
        EXPECT_EQ(Load(server.Url("/odd")), WebView::State::Loaded);
        EXPECT_TRUE(ClickButton("close"));
    }
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(WebViewTest, PagesThatWouldCrashOrStallItsLibrariesAreShownOrRefused) {
    const auto nested = [](std::string_view tags, int depth) {
        return ReplaceAll(std::string(depth, '*'), "*", tags);
    };
    const std::pair<std::string, bool> cases[] = {
        {"<style>html { display: table-cell !important }</style>", true},
        {"<style>* { display: table-row }</style>", true},
        {"<svg><title><table><![CDATA[x]]></table><table><SVG><desc><![CDATA[a]]>b", true},
        {"<table><svg><select><title><select><td><math><![CDATA[a]]><template></table>", true},
        {nested("<table><tr><td>", 4), true},
        {nested("<table><tr><td>a ", 40), false},
        {nested("<div style='float: left'>a ", 100), false},
        {"<table><tr><td colspan=2000000000>x</table>", false}};
    for (const auto& [html, shown] : cases) {
        files["/page"] = "<p>news</p>" + html;
        view.ClearCache();
        EXPECT_EQ(Load(server.Url("/page")), shown ? WebView::State::Loaded : WebView::State::Failed) << html;
        RenderScreen();
    }

    files["/page"] = "before <svg><text>drawing</text></svg> after";
    view.ClearCache();
    Load(server.Url("/page"));
    EXPECT_EQ(DescribeScreen(), "before after");
}

TEST_F(WebViewTest, FramesGoOnWhileItWaitsAndTheLatestLoadWins) {
    files = {{"/slow", "slow"}, {"/quick", "quick"}};
    view.Load(server.Url("/slow"));
    EXPECT_TRUE(StepUntil([&] { return requests == 1; }));
    Load(server.Url("/quick"));
    slowMayAnswer.set_value();

    Load(server.Url("/quick"));
    EXPECT_EQ(requests, 2);
    view.ClearCache();
    Load(server.Url("/quick"));
    EXPECT_EQ(requests, 3);
    EXPECT_THAT(VisibleTexts(), ElementsAre("quick"));
}

TEST_F(WebViewTest, ARendererThatCrashesStallsOrTalksNonsenseCostsOnlyThePage) {
    ShowButton();
    const Picture failed = AfterAFailedDownload();
    const std::pair<std::string, std::string> cases[] = {
        {R"(<html style="display:table-cell !important"><body>x</body></html>)", "signal 11"},
        {"<!--renderer:abort-->news", "signal 6"},
        {"<!--renderer:overtime-->news", "signal 24 (CPU time limit exceeded)"},
        {"<!--renderer:hang-->news", "failed to answer within 3 s; it was stopped"},
        {"<!--renderer:spin-->news", "failed to answer within 3 s; it was stopped"},
        {"<!--renderer:absurd-->news", "answered nonsense (a bitmap width of 2147483647 is more than 8192)"},
        {"<!--renderer:huge-->news", "announced 4294967295 bytes"},
    };
    auto& limits = GetServices().Get<PageRenderer::Limits>();
    for (const auto& [page, reason] : cases) {
        files["/bad"] = page;
        log.Clear();
        // The program that never answers is given up on at a short limit of the test's own.
        limits.answer =
            reason.starts_with("failed to answer") ? std::chrono::seconds(3) : rendererLimits.answer;
        view.Load(server.Url("/bad"));
        // Frames, and clicks, go on while it is painted.
        EXPECT_TRUE(StepUntil([&] { return view.RendererId() != 0; }));
        EXPECT_TRUE(ClickButton("close"));
        EXPECT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));

        EXPECT_EQ(view.CurrentState(), WebView::State::Failed) << page;
        EXPECT_THAT(log.Lines(Log::Level::Warning),
                    ElementsAre(AllOf(HasSubstr("the web view cannot show its page: the page renderer"),
                                      HasSubstr(reason))))
            << page;
        EXPECT_EQ(RenderScreen(), failed) << page;
        EXPECT_THAT(VisibleTexts(), ElementsAre("close"));
        EXPECT_THAT(Renderers(), IsEmpty());
    }
    files["/good"] = "<p>news</p>";
    EXPECT_EQ(Load(server.Url("/good")), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news", "close"));
}

TEST_F(WebViewTest, ARendererKilledWhilePaintingCostsOnlyThePage) {
    const Picture failed = AfterAFailedDownload();
    files["/spin"] = "<!--renderer:spin-->news";
    log.Clear();
    view.Load(server.Url("/spin"));
    ASSERT_TRUE(StepUntil([&] { return view.RendererId() != 0; }));
    const pid_t renderer = view.RendererId();
    // Starting costs it well under this; spinning on the page soon takes it further.
    ASSERT_TRUE(StepUntil([&] { return ProcessorSeconds(renderer) > 0.8; }));
    kill(renderer, SIGKILL);
    ASSERT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Failed);
    EXPECT_THAT(log.Lines(Log::Level::Warning), ElementsAre(HasSubstr("it ended by signal 9")));
    EXPECT_EQ(RenderScreen(), failed);
    EXPECT_THAT(Renderers(), IsEmpty());
}

TEST_F(WebViewTest, TheRendererIsConfinedAndEndsWithItsView) {
    // A descriptor that a child would inherit, if nothing closed it.
    const std::string marker = WriteFile(dataFolder / "inheritable", "").string();
    const int inheritable = open(marker.c_str(), O_RDONLY);
    files = {{"/slow", "slow"}};
    view.Load(server.Url("/slow"));
    ASSERT_TRUE(StepUntil([&] { return requests == 1; }));
    const pid_t renderer = view.RendererId();
    ASSERT_NE(renderer, 0);
    ASSERT_EQ(PageRenderer::ProgramPath(),
              std::filesystem::read_symlink(fmt::format("/proc/{}/exe", renderer)));

    // Once it has walled itself in, only root may list them.
    std::map<int, std::string> descriptors;
    std::error_code refused;
    for (const auto& entry :
         std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", renderer), refused)) {
        std::error_code gone;
        const std::string target = std::filesystem::read_symlink(entry, gone).string();
        descriptors[std::stoi(entry.path().filename())] = target.starts_with("socket:") ? "socket" : target;
    }
    if (!refused || geteuid() == 0) {
        EXPECT_EQ(descriptors[0], "/dev/null");
        EXPECT_EQ(descriptors[1], "/dev/null");
        EXPECT_EQ(descriptors[3], "socket");
        for (const auto& [number, target] : descriptors) EXPECT_NE(target, marker) << number;
    }
    close(inheritable);

    // Limits that it lowered itself, hard ones included, so that it cannot raise them again.
    std::string table;
    EXPECT_TRUE(Eventually([&] {
        std::ifstream limits(fmt::format("/proc/{}/limits", renderer));
        table.assign(std::istreambuf_iterator<char>(limits), std::istreambuf_iterator<char>());
        return table.find("Max cpu time              unlimited") == std::string::npos;
    }));
    // Processor time: the warm-up's, and each request's within the whole life's, stretched as far as the
    // launcher's own limits.
    EXPECT_THAT(
        table, testing::ContainsRegex(fmt::format("Max cpu time +{} +{} +seconds", 5 * PageRenderer::slowdown,
                                                  60 * PageRenderer::slowdown)));
    EXPECT_THAT(table, testing::ContainsRegex("Max core file size +0 +0 +bytes"));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_THAT(table, testing::ContainsRegex("Max address space +1073741824 +1073741824 +bytes"));
#endif

    EXPECT_THAT(Renderers(), testing::SizeIs(1));
    view.Owner().Destroy();
    Step();
    EXPECT_TRUE(Eventually([] { return Renderers().empty(); }));
    slowMayAnswer.set_value();
}

TEST_F(WebViewTest, TheFirstViewTakesTheRendererStartedAheadWhichElseEndsOnItsOwn) {
    files["/"] = "<p>ahead</p>";
    auto& ahead = GetServices().Provide<PageRenderer::Ahead>(std::make_shared<PageRenderer::Ahead>());
    const pid_t started = ahead.Id();
    ASSERT_NE(started, 0);
    auto& second =
        *Show(R"({"name": "second", "components": [{"type": "RectTransform"}, {"type": "WebView"}]})")
             .GetComponent<WebView>();
    EXPECT_EQ(ahead.Id(), 0);
    EXPECT_EQ(ahead.Take(), nullptr);
    second.Show();
    second.Load(server.Url("/"));
    ASSERT_TRUE(StepUntil([&] { return second.RendererId() != 0; }));
    EXPECT_EQ(second.RendererId(), started);
    ASSERT_TRUE(StepUntil([&] { return second.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(second.CurrentState(), WebView::State::Loaded);
    EXPECT_TRUE(Eventually([&] { return IsGone(started); }));

    // Untaken, it is stopped at its limit, or waited for as soon as its program dies. The limit is far
    // longer than starting the other and killing it take, however busy the machine.
    PageRenderer::Ahead unwanted(std::chrono::seconds(10)), dying;
    const pid_t late = unwanted.Id(), killed = dying.Id();
    ASSERT_NE(late, 0);
    ASSERT_NE(killed, 0);
    kill(killed, SIGKILL);
    EXPECT_TRUE(Eventually([&] { return IsGone(killed); }));
    EXPECT_NE(unwanted.Id(), 0);
    EXPECT_TRUE(Eventually([&] { return IsGone(late); }));
    EXPECT_EQ(unwanted.Take(), nullptr);
    EXPECT_EQ(dying.Take(), nullptr);

    // One that goes while its program waits stops it.
    const pid_t left = PageRenderer::Ahead().Id();
    EXPECT_TRUE(Eventually([&] { return IsGone(left); }));
}

TEST_F(WebViewTest, APageStaysWithinItsBudgetAndLeavesOutTheFilesBeyondIt) {
    // Ten of 3 MB, of which seven fit beside the page.
    files["/"] = PicturesPage(*this, 10, 3 << 20);
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    const int shown = PicturesShown(RenderScreen());
    EXPECT_GE(shown, 5);
    EXPECT_LE(shown, 7);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    EXPECT_THAT(log.Lines(Log::Level::Warning), IsEmpty());

    // The next layout has the same files, those left out included, and asks for none again.
    const int asked = requests;
    view.Owner().GetComponent<RectTransform>()->offsetMax.x = -100;
    ASSERT_TRUE(StepUntil([&] {
        RenderScreen();
        return view.RendererId() != 0;
    }));
    ASSERT_TRUE(StepUntil([&] { return view.RendererId() == 0; }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loaded);
    EXPECT_EQ(PicturesShown(RenderScreen()), shown);
    EXPECT_EQ(requests, asked);
}

TEST_F(WebViewTest, MemoryThatRunsOutOnTheWorkerCostsOnlyThePage) {
    files["/news"] = "<p>news</p>";
    files["/pictures"] = PicturesPage(*this, 5, 3'500'000);
    files["/tall"] = "<p style='font-size: 3px'>" + ReplaceAll(std::string(10'000, '*'), "*", "w ") + "</p>";
    struct Case {
        const char* what;
        const char* page;
        std::size_t smallest;
        WebView::State state;
    };
    const Case cases[] = {
        // The room made for the answer is the first block as large.
        {"any block of 64 KB", "/news", 64 << 10, WebView::State::Failed},
        // Files go to the renderer from where they arrived, with no copy of them all.
        {"a block larger than a file", "/pictures", (4 << 20) + 1, WebView::State::Loaded},
        {"the room for a long page's answer", "/tall", 1 << 20, WebView::State::Failed},
    };
    for (const auto& [what, page, smallest, state] : cases) {
        log.Clear();
        view.ClearCache();
        {
            const FailingAllocations failing("page-loader", smallest);
            EXPECT_EQ(Load(server.Url(page)), state) << what;
            EXPECT_EQ(failing.Failures() > 0, state == WebView::State::Failed) << what;
        }
        if (state == WebView::State::Failed) {
            EXPECT_THAT(
                log.Lines(Log::Level::Warning),
                ElementsAre(HasSubstr("cannot show its page: there is not enough memory for the page")))
                << what;
            EXPECT_TRUE(Eventually([] { return Renderers().empty(); })) << what;
        } else {
            EXPECT_EQ(PicturesShown(RenderScreen()), 5) << what;
        }
    }
    EXPECT_EQ(Load(server.Url("/news")), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(WebViewTest, AViewThatGoesMidwayNeverHoldsUpTheFrame) {
    constexpr int pictures = 32;
    files["/many"] = PicturesPage(*this, pictures, 4 << 20);
    files["/spin"] = "<!--renderer:spin-->news";
    Clock::time_point lastAsked;
    const std::pair<const char*, std::function<bool(pid_t)>> moments[] = {
        {"/silent-page", [&](pid_t) { return requests == 1; }},
        // The files have come, and are on their way to the renderer.
        {"/many",
         [&](pid_t) {
             if (requests < pictures + 1) return false;
             if (lastAsked == Clock::time_point()) lastAsked = Clock::now();
             return Clock::now() - lastAsked > 200ms;
         }},
        {"/spin", [](pid_t renderer) { return ProcessorSeconds(renderer) > 0.5; }},
    };
    for (const auto& [page, reached] : moments) {
        requests = 0;
        auto& doomed =
            *Show(R"({"name": "doomed", "components": [{"type": "RectTransform"}, {"type": "WebView"}]})")
                 .GetComponent<WebView>();
        doomed.Show();
        doomed.Load(server.Url(page));
        ASSERT_TRUE(StepUntil([&] { return doomed.RendererId() != 0; })) << page;
        const pid_t renderer = doomed.RendererId();
        ASSERT_TRUE(StepUntil([&] { return reached(renderer); })) << page;
        doomed.Owner().Destroy();
        // A frame that waited for a worker which waits for the server or the program would last until the
        // server answers, in an hour, or until the program's limit, in a minute: far longer than any frame
        // takes, however busy the machine.
        const auto start = Clock::now();
        Step();
        EXPECT_LT(Clock::now() - start, 20s) << page;
        EXPECT_TRUE(Eventually([&] { return IsGone(renderer); })) << page;
    }
    EXPECT_THAT(log.Lines(Log::Level::Warning), IsEmpty());
}

TEST_F(WebViewTest, APaintingCostsNoMoreThanTheOneShownAndTheOneArriving) {
    // Noise as high as a bitmap may be, so that each answer is as large as its bitmap; the late picture has
    // the page painted first without it, and again once it has failed.
    files["/noise.png"] = NoisePicture(400, 1000);
    files["/tall"] = R"(<body style="margin: 0"><p style="margin: 0">news</p>
        <img src="noise.png" style="display: block; width: 200px; height: 5000px"><img src="trickle.png">)";
    const std::size_t bitmap = std::size_t{400} * PageProtocol::MostRows(400) * 4;
    const LargeBlocks blocks(bitmap / 2);
    view.Load(server.Url("/tall"));
    ASSERT_TRUE(StepUntil([&] { return !VisibleTexts().empty(); }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loading);
    Release();
    ASSERT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    // The first painting stays on screen while the second arrives, and nothing else of their size is made:
    // neither the answer as it came nor a copy of its pixels.
    EXPECT_GE(blocks.Peak(), 2 * bitmap);
    EXPECT_LT(blocks.Peak(), bitmap * 5 / 2);
}

TEST_F(WebViewTest, RoomForABitmapIsMadeOnlyForAnAnswerThatPaints) {
    // A wide view, whose bitmap is large, for a page that names a style sheet before it is painted.
    auto& wide = *Show(R"({"name": "wide", "components": [{"type": "RectTransform", "anchor": [0, 0],
                                                          "pivot": [0, 0], "size": [2000, 1000]},
                                                          {"type": "WebView"}]})")
                      .GetComponent<WebView>();
    wide.Show();
    files["/named"] = R"(<link rel="stylesheet" href="a.css"><div style="height: 600px">news</div>)";
    files["/a.css"] = "div { color: #00f }";
    const LargeBlocks blocks(4 << 20);
    wide.Load(server.Url("/named"));
    ASSERT_TRUE(StepUntil([&] { return wide.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(wide.CurrentState(), WebView::State::Loaded);
    // The painting's own, and none for the answer that named the sheet.
    EXPECT_EQ(blocks.Made(), 1);
}

TEST_F(WebViewTest, APaintingThatWaitsWhileTheFramesStandStillIsReplacedByTheNextOne) {
    // As high as a bitmap may be at either zoom, so that each painting is as large as its bitmap.
    files["/noise.png"] = NoisePicture(400, 1000);
    files["/tall"] = R"(<body style="margin: 0"><p style="margin: 0">news</p>
        <img src="noise.png" style="display: block; width: 200px; height: 9000px"><img src="trickle.png">)";
    const std::size_t bitmap = std::size_t{400} * PageProtocol::MostRows(400) * 4;
    view.Load(server.Url("/tall"));
    ASSERT_TRUE(StepUntil([&] { return !VisibleTexts().empty(); }));
    Release();
    ASSERT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));

    // Laid out again at another zoom, with a late file again: one painting without it, and one once it has
    // failed, while no frame takes the first.
    Hold();
    view.ClearCache();
    view.zoom = 1;
    const LargeBlocks blocks(bitmap / 2);
    // The frame that finds the view's new size starts the layout.
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    ASSERT_TRUE(Eventually([&] { return blocks.Made() == 1; }));
    Release();
    ASSERT_TRUE(Eventually([&] { return blocks.Made() == 2; }));
    // The one on screen, and the newer one in place of the one that waited.
    EXPECT_LT(blocks.Peak(), bitmap * 3 / 2);
    ASSERT_TRUE(StepUntil([&] { return view.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
}

TEST_F(WebViewTest, APageBeyondWhatABitmapMayHoldIsCutThereAndReadUpToIt) {
    // Wider than the screen, so that its bitmap has fewer rows than a narrow one's.
    constexpr int width = 3000;
    auto& wide = *Show(R"({"name": "wide", "components": [{"type": "RectTransform", "anchor": [0, 0],
                                                          "pivot": [0, 0], "size": [3000, 200]},
                                                          {"type": "WebView"}]})")
                      .GetComponent<WebView>();
    wide.Show();
    std::string page = "<body style='margin: 0; font-size: 8px; line-height: 10px'>";
    for (int line = 0; line < 2000; ++line) page += fmt::format("<div>line {}</div>", line);
    files["/long"] = page;
    wide.Load(server.Url("/long"));
    ASSERT_TRUE(StepUntil([&] { return wide.CurrentState() != WebView::State::Loading; }));
    ASSERT_EQ(wide.CurrentState(), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre(testing::StartsWith("line 0 line 1 ")));

    // At its end, the last line that the bitmap holds, and a part of it, is read, and none after.
    Pointer::Scroll({200, 100}, 1000);
    const float cut = static_cast<float>(PageProtocol::MostRows(width)) / wide.zoom;
    EXPECT_THAT(
        VisibleTexts(),
        ElementsAre(testing::EndsWith(fmt::format(" line {}", static_cast<int>(std::ceil(cut / 10)) - 1))));
}

TEST_F(WebViewTest, ThePagesTextShowsSoonWhateverItsFilesDo) {
    files["/late.css"] = R"(body { background: url(/silent-picture.png) } p { color: #f00 })";
    const std::pair<const char*, std::string> cases[] = {
        {"a picture sent a byte a second", R"(<img src="/trickle.png">)"},
        {"a picture whose server never answers", R"(<img src="/silent.png">)"},
        {"a slow style sheet that names a slow picture", R"(<link rel="stylesheet" href="/late.css">)"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [what, names] = cases[i];
        const std::string page = fmt::format("/page-{}", i);
        files[page] = "<p>news</p>" + names;
        view.Load(server.Url(page));
        // Shown while the files are still held.
        ASSERT_TRUE(StepUntil([&] { return !VisibleTexts().empty(); })) << what;
        EXPECT_THAT(VisibleTexts(), ElementsAre("news")) << what;
        EXPECT_EQ(view.CurrentState(), WebView::State::Loading) << what;
    }
    // The late style sheet shows once it has come, before its picture.
    LetLateFilesAnswer();
    EXPECT_TRUE(StepUntil([&] { return !Extent(RenderScreen(), red).IsEmpty(); }));
    EXPECT_EQ(view.CurrentState(), WebView::State::Loading);
    Release();
    EXPECT_TRUE(StepUntil([&] { return view.CurrentState() == WebView::State::Loaded; }));
    EXPECT_FALSE(Extent(RenderScreen(), red).IsEmpty());
    EXPECT_THAT(log.Lines(Log::Level::Warning), IsEmpty());
}

TEST_F(WebViewTest, ARendererThatAsksForFilesWithoutEndGetsAtMostTheRoundsOfThem) {
    files["/greedy"] = "<!--renderer:greedy--><p>news</p>";
    EXPECT_EQ(Load(server.Url("/greedy")), WebView::State::Failed);
    // The page, and at most two rounds of 32 of the 64 that each answer names: a round still waiting after a
    // second asks for a painting, which it does not get either.
    EXPECT_LE(requests, 1 + 2 * 32);
    EXPECT_THAT(log.Lines(Log::Level::Warning),
                ElementsAre(HasSubstr("answered nonsense (files asked for when it was to paint)")));
    files["/good"] = "<p>news</p>";
    EXPECT_EQ(Load(server.Url("/good")), WebView::State::Loaded);
}

TEST_F(WebViewTest, AnAddressNamedManyTimesIsFetchedOnceAndTakesOneOfTheRoundsPlaces) {
    files["/often.png"] = "often";
    files["/once.png"] = "once";
    files["/repeat"] = fmt::format("<!--renderer:repeat {} {}--><p>news</p>", server.Url("/often.png"),
                                   server.Url("/once.png"));
    EXPECT_EQ(Load(server.Url("/repeat")), WebView::State::Loaded);
    // The page, and each file once, in the round that named the second after 32 of the first.
    EXPECT_EQ(requests, 3);
}

TEST_F(WebViewTest, APaintingThatHasShownStaysWhenALaterRoundFails) {
    // Before any painting has shown, the time running out fails the page, as any failure does.
    WebView& first = ViewWith({.load = 1s});
    first.Load(server.Url("/silent-page"));
    ASSERT_TRUE(StepUntil([&] { return first.CurrentState() != WebView::State::Loading; }));
    EXPECT_EQ(first.CurrentState(), WebView::State::Failed);
    EXPECT_THAT(log.Lines(Log::Level::Warning), ElementsAre(HasSubstr("the page took more than 1 s")));
    first.Owner().Destroy();

    struct Case {
        const char* what;
        const char* page;
        PageRenderer::Limits limits;
        /// What the page's files do, once its painting has shown.
        std::function<void()> then;
        const char* reason;
    };
    const Case cases[] = {
        // Long enough that the painting shows before it, however busy the machine.
        {"the load's time runs out while a picture trickles in",
         R"(<img src="/trickle.png">)",
         {.load = 20s},
         [] {},
         "the page took more than 20 s"},
        {"its renderer dies in the next round",
         R"(<!--renderer:abort-after-painting--><img src="/silent.png">)",
         {},
         [this] { Release(); },
         "signal 6"},
    };
    for (const auto& [what, names, limits, then, reason] : cases) {
        SCOPED_TRACE(what);
        files["/page"] = std::string("<p>news</p>") + names;
        log.Clear();
        WebView& other = ViewWith(limits);
        other.Load(server.Url("/page"));
        ASSERT_TRUE(StepUntil([&] { return !VisibleTexts().empty(); }));
        EXPECT_EQ(other.CurrentState(), WebView::State::Loading);
        const Picture shown = RenderScreen();
        then();
        ASSERT_TRUE(StepUntil([&] { return other.CurrentState() != WebView::State::Loading; }));
        EXPECT_EQ(other.CurrentState(), WebView::State::Loaded);
        EXPECT_EQ(RenderScreen(), shown);
        EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
        EXPECT_THAT(
            log.Lines(Log::Level::Warning),
            ElementsAre(AllOf(HasSubstr("the page ends with its early painting"), HasSubstr(reason))));
        other.Owner().Destroy();
        Step();
    }
}

TEST_F(WebViewTest, APictureWhoseAddressIsTooLongToFetchIsLeftOut) {
    files["/"] =
        fmt::format(R"(<p>news</p><img src="/long.png?{}"><img src="/dot.png">)", std::string(9000, 'a'));
    files["/dot.png"] = AsText(Picture(8, 6, green).EncodePng());
    ASSERT_EQ(Load(server.Url("/")), WebView::State::Loaded);
    EXPECT_THAT(VisibleTexts(), ElementsAre("news"));
    EXPECT_FALSE(Extent(RenderScreen(), green).IsEmpty());
    EXPECT_EQ(requests, 2);
}

TEST_F(WebViewTest, APagesServerCannotSpoilAConnectionThatTheLauncherReuses) {
    const HandMadeServer lying({{"/", R"(<p>news</p><img src="/lie.png">)"},
                                {"/lie.png", PaddedPicture(64 << 10)},
                                {"/version", "2.0"}});
    EXPECT_EQ(Load(lying.Url("/")), WebView::State::Loaded);
    const HttpReply reply = GetHttpClient().Fetch({.url = lying.Url("/version")});
    EXPECT_TRUE(reply.Succeeded()) << reply.error;
    EXPECT_EQ(std::string(AsText(reply.body)), "2.0");
}

}  // namespace
