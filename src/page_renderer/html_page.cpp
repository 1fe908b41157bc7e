#include "page_renderer/html_page.h"

#include <litehtml/litehtml.h>
#include <litehtml/url.h>

#include <cmath>
#include <deque>
#include <set>

#include "page_renderer/css_variables.h"
#include "page_renderer/html_guards.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/ui/page_protocol.h"

namespace Platform {
namespace {

// litehtml brings no style sheet, so without this every element would be inline and unstyled.
constexpr const char* defaultStyle = R"(
    html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, pre, hr, br, blockquote, center, address,
    article, aside, figure, figcaption, footer, form, header, main, nav, section { display: block }
    head, title, meta, link, base, style, script, template, iframe, object, embed, noembed { display: none }
    html { color: #222; line-height: 1.4 } body { margin: 12px }
    p, ul, ol, dl, pre, blockquote, figure, h4, h5, h6 { margin: 0.7em 0 }
    h1 { font-size: 2em; margin: 0.4em 0 } h2 { font-size: 1.5em; margin: 0.5em 0 }
    h3 { font-size: 1.17em; margin: 0.6em 0 }
    h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold } i, em, cite { font-style: italic }
    u, ins, a { text-decoration: underline } s, strike, del { text-decoration: line-through } a { color: #15c }
    small, sub, sup { font-size: 0.83em } sub { vertical-align: sub } sup { vertical-align: super }
    center, th { text-align: center } pre { white-space: pre-wrap } blockquote, dd { margin-left: 2em }
    ul, ol { padding-left: 2em } ul { list-style-type: disc } ol { list-style-type: decimal }
    li { display: list-item } img { display: inline-block } hr { margin: 0.7em 0; border-top: 1px solid #bbb }
    table { display: table; border-spacing: 2px } caption { display: table-caption }
    thead { display: table-header-group } tbody { display: table-row-group }
    tfoot { display: table-footer-group } tr { display: table-row }
    td, th { display: table-cell; padding: 2px; vertical-align: middle }
)";

// Overrides the page: litehtml crashes on a root that is part of a table, looking for its parent.
constexpr const char* finalStyle = "html { display: block !important }";

Rect ToRect(const litehtml::position& box) {
    return {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
            static_cast<float>(box.height)};
}

Color FromCss(const litehtml::web_color& color) {
    return ToColor({color.red, color.green, color.blue, color.alpha});
}

/// A size and style of the labels' typeface, with the words that have been shaped in it.
struct Font {
    const std::shared_ptr<const TextLayout>& Shape(const std::string& word) {
        auto& layout = words[word];
        if (layout) return layout;
        RichText content = ParseRichText(word, MarkupDialect::None);
        for (RichText::Run& run : content.runs) {
            run.style = style;
            run.style.size = size;
        }
        return layout = std::make_shared<TextLayout>(std::move(content), TextFormat{.fontSize = size});
    }

    float size;
    TextStyle style;
    /// From the middle of a line down to its baseline.
    float baseline = 0;
    std::map<std::string, std::shared_ptr<const TextLayout>> words;
};

Font& FontOf(litehtml::uint_ptr handle) {
    return *reinterpret_cast<Font*>(handle);
}

}  // namespace

/// Owns the document and answers what litehtml asks of its surroundings.
class HtmlPage::Host final : public litehtml::document_container {
public:
    Host(const std::string& url, const Files& files) : m_base(url), m_files(&files) {
        const std::string html = WithoutForeignElements(DocumentText(files.at(url)));
        CheckMarkup(html);
        m_context.load_master_stylesheet(defaultStyle);
        litehtml::css overrides;
        overrides.parse_stylesheet(finalStyle, nullptr, nullptr, nullptr);
        m_document = litehtml::document::createFromUTF8(html.c_str(), this, &m_context, &overrides);
        CheckLayoutCost(*m_document->root());
        m_files = nullptr;
    }
    virtual ~Host() = default;

    const std::vector<std::string>& MissingFiles() const { return m_missing; }

    float Height(Vector2 viewSize) {
        const Rect view{0, 0, std::clamp(viewSize.x, 1.0F, 1e5F), std::clamp(viewSize.y, 1.0F, 1e5F)};
        if (view != m_view) {
            m_view = view;
            m_drawn.reset();
            m_document->media_changed();
            m_document->render(static_cast<int>(view.width));
        }
        return static_cast<float>(m_document->height());
    }

    const std::vector<DrawItem>& Draw(int scroll, int height) {
        if (m_drawn == std::pair(scroll, height)) return m_items;
        m_drawn = {scroll, height};
        m_items.clear();
        m_area = {0, 0, m_view.width, static_cast<float>(height)};
        m_clips = {m_area};
        litehtml::position area{0, 0, static_cast<int>(m_area.width), height};
        m_document->draw(0, 0, -scroll, &area);
        return m_items;
    }

private:
    /// A page or a style sheet as litehtml takes it, which ends it at a NUL: each is replaced, as a browser
    /// replaces it, so that the rest shows.
    std::string DocumentText(ByteView bytes) {
        std::string_view text = AsText(bytes);
        if (text.starts_with("\uFEFF")) TakeCodePoint(text);
        return m_variables.WithoutCircles(ReplaceAll(text, std::string_view("\0", 1), "\uFFFD"));
    }

    /// A CSS string's text: its quotes go, and each backslash that escapes a character.
    static std::string WithoutQuotes(std::string_view text) {
        text = Trim(text);
        if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') || text.back() != text.front())
            return std::string(text);
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '\\' && i + 2 < text.size()) ++i;
            unquoted += text[i];
        }
        return unquoted;
    }

    std::string Resolve(const char* reference, const char* base) const {
        const litehtml::url from(base && *base ? base : m_base);
        const litehtml::url target = litehtml::resolve(from, litehtml::url(std::string(Trim(reference))));
        return PageProtocol::EncodeUrl(target.string());
    }

    /// Empty for a file that is not there, which is then noted as missing if it could be fetched: one whose
    /// address is too long to ask for is left out.
    ByteView FindFile(const std::string& url) {
        if (!m_files) return {};
        if (const auto file = m_files->find(url); file != m_files->end()) return file->second;
        if (PageProtocol::IsWebAddress(url) && url.size() <= PageProtocol::longestAddress &&
            std::ranges::count(m_missing, url) == 0)
            m_missing.push_back(url);
        return {};
    }

    void AddBox(const BoxShape& box, const Rect& clip) {
        if (!box.rect.IsEmpty()) m_items.push_back({.shape = box, .clip = clip.Intersection(m_clips.back())});
    }

    // For `@import "a.css"` and `@import 'a.css'` litehtml hands on the string with its quotes, as it only
    // takes `url()` apart; its media list it applies itself, as for a <link media>.
    void import_css(std::string& text, const std::string& url, std::string& base) override {
        base = Resolve(WithoutQuotes(url).c_str(), base.c_str());
        // Once each, or a sheet that imports itself would never end.
        if (!m_imported.insert(base).second) return;
        const ByteView sheet = FindFile(base);
        if (sheet.size() > m_styleLeft) {
            Log::Warning("the web view leaves out a style sheet: {} bytes, past the {} left for the page's",
                         sheet.size(), m_styleLeft);
            return;
        }
        m_styleLeft -= sheet.size();
        text = DocumentText(sheet);
    }

    void load_image(const char* source, const char* base, bool /*redraw*/) override {
        const std::string url = Resolve(source, base);
        const ByteView png = FindFile(url);
        if (png.empty() || !m_pictures.emplace(url, nullptr).second) return;
        try {
            const auto picture = std::make_shared<Picture>(Picture::DecodePng(png, m_pixelsLeft));
            m_pixelsLeft -= picture->Width() * picture->Height();
            m_pictures[url] = picture;
        } catch (const std::runtime_error& error) {
            Log::Warning("the web view leaves out a picture: {}", error.what());
        }
    }

    void get_image_size(const char* source, const char* base, litehtml::size& size) override {
        const auto& picture = m_pictures[Resolve(source, base)];
        size.width = picture ? picture->Width() : 0;
        size.height = picture ? picture->Height() : 0;
    }

    litehtml::uint_ptr create_font(const char* /*family*/, int size, int weight, litehtml::font_style slant,
                                   unsigned int decoration, litehtml::font_metrics* metrics) override {
        const TextStyle style{.bold = weight >= 600,
                              .italic = slant == litehtml::fontStyleItalic,
                              .underline = (decoration & litehtml::font_decoration_underline) != 0,
                              .strikethrough = (decoration & litehtml::font_decoration_linethrough) != 0};
        Font& font = m_fonts.emplace_back(Font{static_cast<float>(size), style});
        const TextLayout& sample = *font.Shape("x");
        metrics->height = static_cast<int>(std::ceil(sample.Bounds().height));
        metrics->ascent = static_cast<int>(std::lround(sample.Baseline()));
        metrics->descent = metrics->height - metrics->ascent;
        metrics->x_height = size / 2;
        metrics->draw_spaces = style.underline || style.strikethrough;
        font.baseline = static_cast<float>(metrics->ascent - metrics->descent) / 2;
        return reinterpret_cast<litehtml::uint_ptr>(&font);
    }

    int text_width(const char* text, litehtml::uint_ptr font) override {
        return static_cast<int>(std::lround(FontOf(font).Shape(text)->Bounds().width));
    }

    void draw_text(litehtml::uint_ptr /*target*/, const char* text, litehtml::uint_ptr handle,
                   litehtml::web_color color, const litehtml::position& place) override {
        Font& font = FontOf(handle);
        const auto& layout = font.Shape(text);
        const Rect box = ToRect(place);
        const TextShape word{
            layout, {box.x, box.Center().y + font.baseline - layout->Baseline()}, FromCss(color)};
        m_items.push_back({.shape = word, .clip = m_clips.back()});
    }

    // A background picture is drawn once, even where the page asks for it to be repeated.
    void draw_background(litehtml::uint_ptr /*target*/, const litehtml::background_paint& paint) override {
        const Rect clip = paint.is_root ? m_area : ToRect(paint.clip_box);
        const auto radius = static_cast<float>(paint.border_radius.top_left_x);
        AddBox({.rect = clip, .color = FromCss(paint.color), .cornerRadius = radius}, clip);
        if (paint.image.empty()) return;
        const auto& picture = m_pictures[Resolve(paint.image.c_str(), paint.baseurl.c_str())];
        const Rect area =
            ToRect({paint.position_x, paint.position_y, paint.image_size.width, paint.image_size.height});
        if (picture) AddBox({.rect = area, .cornerRadius = radius, .picture = picture}, clip);
    }

    // Every border is drawn solid and square.
    void draw_borders(litehtml::uint_ptr /*target*/, const litehtml::borders& borders,
                      const litehtml::position& box, bool /*root*/) override {
        const auto add = [&](const litehtml::border& side, const litehtml::position& strip) {
            if (side.style > litehtml::border_style_hidden)
                AddBox({.rect = ToRect(strip), .color = FromCss(side.color)}, m_area);
        };
        add(borders.top, {box.x, box.y, box.width, borders.top.width});
        add(borders.bottom, {box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width});
        add(borders.left, {box.x, box.y, borders.left.width, box.height});
        add(borders.right, {box.right() - borders.right.width, box.y, borders.right.width, box.height});
    }

    void draw_list_marker(litehtml::uint_ptr /*target*/, const litehtml::list_marker& marker) override {
        const Rect box = ToRect(marker.pos);
        const float radius = marker.marker_type == litehtml::list_style_type_square ? 0 : box.width;
        AddBox({.rect = box, .color = FromCss(marker.color), .cornerRadius = radius}, m_area);
    }

    void set_clip(const litehtml::position& box, const litehtml::border_radiuses& /*radii*/, bool /*inX*/,
                  bool /*inY*/) override {
        m_clips.push_back(ToRect(box).Intersection(m_clips.back()));
    }

    void del_clip() override {
        if (m_clips.size() > 1) m_clips.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = {0, 0, static_cast<int>(m_view.width), static_cast<int>(m_view.height)};
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(m_view.width);
        media.height = media.device_height = static_cast<int>(m_view.height);
        media.color = 8;
        media.resolution = 96;
    }

    void transform_text(std::string& text, litehtml::text_transform transform) override {
        if (transform == litehtml::text_transform_uppercase) text = ToUpper(text);
        if (transform == litehtml::text_transform_lowercase) text = ToLower(text);
    }

    void set_base_url(const char* url) override {
        if (url) m_base = Resolve(url, nullptr);
    }

    int pt_to_px(int points) const override { return static_cast<int>(std::lround(points * 96.0 / 72)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    // What a view that only shows its page has no use for.
    void delete_font(litehtml::uint_ptr /*font*/) override {}
    void set_caption(const char* /*caption*/) override {}
    void set_cursor(const char* /*cursor*/) override {}
    void get_language(std::string& /*language*/, std::string& /*culture*/) const override {}
    void link(const litehtml::document::ptr& /*document*/, const litehtml::element::ptr& /*link*/) override {}
    void on_anchor_click(const char* /*url*/, const litehtml::element::ptr& /*anchor*/) override {}
    litehtml::element::ptr create_element(const char* /*tag*/, const litehtml::string_map& /*attributes*/,
                                          const litehtml::document::ptr& /*document*/) override {
        return nullptr;
    }

    std::string m_base;
    /// Only during construction.
    const Files* m_files;
    std::vector<std::string> m_missing;
    std::set<std::string> m_imported;
    CssVariables m_variables;
    std::map<std::string, std::shared_ptr<const Picture>> m_pictures;
    /// For all the pictures together: a few small files could otherwise fill the memory.
    int m_pixelsLeft = 16'000'000;
    /// For all the style sheets together: more than any page needs. 24 MB of rules took the layout over a
    /// second and 470 MB, and the page's text cannot show before it is done.
    std::size_t m_styleLeft = 2 << 20;
    std::deque<Font> m_fonts;

    Rect m_view;
    /// What is drawn: the view's width, from the top of the window.
    Rect m_area;
    std::optional<std::pair<int, int>> m_drawn;
    std::vector<DrawItem> m_items;
    std::vector<Rect> m_clips;

    litehtml::context m_context;
    litehtml::document::ptr m_document;
};

HtmlPage::HtmlPage(const std::string& url, const Files& files) : m_host(std::make_unique<Host>(url, files)) {}

HtmlPage::~HtmlPage() = default;

const std::vector<std::string>& HtmlPage::MissingFiles() const {
    return m_host->MissingFiles();
}

float HtmlPage::Height(Vector2 viewSize) {
    return m_host->Height(viewSize);
}

const std::vector<DrawItem>& HtmlPage::Draw(Vector2 viewSize, float scroll, float height) {
    m_host->Height(viewSize);
    return m_host->Draw(static_cast<int>(scroll),
                        static_cast<int>(std::ceil(std::clamp(height, 1.0F, 1e6F))));
}

}  // namespace Platform
