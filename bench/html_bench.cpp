// HTML conversion from 10 kB to 10 MB, against gumbo's parse of the same text. Both free what they build.
// Fails when the conversion is the slower, or when its time for a byte grows with the input.

#include <fmt/core.h>
#include <gumbo.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

#include "launch/base/rich_text.h"

namespace {

constexpr std::size_t sizes[] = {10'000, 100'000, 1'000'000, 10'000'000};
/// Outgrowing the processor's caches costs a small factor; quadratic work would cost a thousand.
constexpr double allowedGrowth = 4;

std::string EditorHtml(std::size_t size) {
    std::string html;
    for (int i = 0; html.size() < size; ++i) {
        html += fmt::format(
            R"(<h2>Update {0}</h2><p class="ql-align-center"><span style="color: rgb(230, 0, 0);">亲爱的玩家：)"
            R"(</span>服务器将于<strong>今晚 22:00</strong>停机维护。</p><p><br></p><p>Read <em>all</em> of the )"
            R"(<a href="https://example.com/notes/{0}" target="_blank">patch notes</a>, and collect )"
            R"(<s>100</s> <span class="ql-size-large" style="font-size: 14px;">200 gems</span>.</p>)",
            i);
    }
    return html;
}

/// Costs 512 copies of the text where each level builds a string of its own.
std::string DeepHtml(std::size_t size) {
    std::string html;
    for (int i = 0; i < 512; ++i) html += "<em>";
    return html.append(size - html.size(), 'x');
}

/// Quadratic where each attribute is compared with all those before it.
std::string CrowdedTag(std::size_t size) {
    std::string html = "<p";
    for (int i = 0; html.size() < size; ++i) html += fmt::format(R"( data-attribute-{}="some value")", i);
    return html + ">x</p>";
}

void Convert(const std::string& html) {
    Patch::PatchUtil::GetRichTextFromHtml(html);
}

void ParseWithGumbo(const std::string& html) {
    gumbo_destroy_output(&kGumboDefaultOptions,
                         gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
}

/// Processor time, the best of several runs.
double NanosecondsPerByte(void (*work)(const std::string&), const std::string& html) {
    const std::size_t repeats = std::max<std::size_t>(1, 1'000'000 / html.size());
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 5; ++run) {
        const std::clock_t start = std::clock();
        for (std::size_t i = 0; i < repeats; ++i) work(html);
        best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return best * 1e9 / static_cast<double>(repeats * html.size());
}

bool Measure(const char* name, std::string (*makeHtml)(std::size_t), bool againstGumbo) {
    bool passed = true;
    double atSmallest = 0;
    for (const std::size_t size : sizes) {
        const std::string html = makeHtml(size);
        const double ours = NanosecondsPerByte(Convert, html);
        if (size == sizes[0]) atSmallest = ours;
        passed &= ours <= atSmallest * allowedGrowth;
        fmt::print("{:<12} {:>6} kB  convert {:5.1f} ns/byte", name, size / 1000, ours);
        if (againstGumbo) {
            const double gumbo = NanosecondsPerByte(ParseWithGumbo, html);
            passed &= ours <= gumbo;
            fmt::print("  gumbo {:5.1f} ns/byte  ratio {:.2f}", gumbo, ours / gumbo);
        }
        fmt::print("\n");
    }
    return passed;
}

}  // namespace

int main() {
    bool passed = Measure("editor text", EditorHtml, true);
    passed &= Measure("512 levels", DeepHtml, false);
    passed &= Measure("one huge tag", CrowdedTag, false);
    if (!passed) fmt::print("FAILED: slower than gumbo, or not linear\n");
    return passed ? 0 : 1;
}
