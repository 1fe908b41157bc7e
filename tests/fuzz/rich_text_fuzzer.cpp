/*
 * Feeds one markup text to the parser in three dialects and to two kinds of label on a small
 * screen. The parser's result must be consistent in itself: runs, links and source positions all
 * have to fit the parsed text. Each label is then laid out, drawn and clicked, and must log no
 * error.
 */
#include <fmt/core.h>

#include "fuzz/fuzzer.h"
#include "fuzz/small_screen.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "platform/ui/label.h"
#include "platform/ui/pointer.h"
#include "platform/ui/renderer.h"

using namespace Platform;

namespace {

std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); TakeCodePoint(text)) ++count;
    return count;
}

void FuzzParser(std::string_view markup, MarkupDialect dialect) {
    const RichText parsed = ParseRichText(markup, dialect);
    const std::size_t size = parsed.text.size();
    Check(ReadAsUtf8(AsBytes(parsed.text)) == parsed.text || parsed.text.starts_with("\uFEFF"),
          "the text is valid UTF-8");
    std::size_t covered = 0;
    for (const RichText::Run& run : parsed.runs) {
        // Empty runs are allowed, gaps and overlaps are not: 0-3, 3-3, 3-5 covers a text of five
        // bytes.
        Check(run.begin == covered && run.end >= run.begin, "each run begins where the last one ended");
        covered = run.end;
    }
    Check(covered == size, "the runs cover the text");
    for (const RichText::Link& link : parsed.links) {
        Check(link.begin <= link.end && link.end <= size, "a link lies in the text");
    }
    // Tags count as well, and by code point, not byte: "<b>é</b>" needs eight entries.
    Check(parsed.source.size() == CountCharacters(markup), "each character of the markup is accounted for");
    for (const auto& character : parsed.source)
        Check(character.position <= size, "a position is in the text");
}

void FuzzLabel(std::string_view markup, std::string_view components) {
    // The restart also clears the log, so an error found below belongs to this input.
    Testing::TestEngine& engine = RestartOnSmallScreen();
    const SceneObject& object = engine.Instantiate(fmt::format(
        R"({{"name": "UICamera", "components": [{{"type": "Camera"}}, {{"type": "Canvas"}},
             {{"type": "PointerRaycaster"}}, {}]}})",
        components));
    // The components passed in must include a Label, since the result is dereferenced unchecked.
    Label& label = *object.GetComponent<Label>();
    label.fontSize = 12;
    label.SetText(std::string(markup));
    const TextLayout& layout = label.Layout();
    Check(layout.Cells().size() == layout.Content().text.size(), "each byte of the text has a cell");
    RenderScreen();
    // This is the middle of the 160 by 72 screen.
    ClickAt({80, 36});
    Check(engine.log.Errors().empty(), "a click logs no error");
}

}  // namespace

void Fuzz(ByteView input) {
    const std::string_view markup = AsText(input);
    for (const auto dialect : {MarkupDialect::None, MarkupDialect::Basic, MarkupDialect::Advanced}) {
        FuzzParser(markup, dialect);
    }
    FuzzLabel(markup, R"({"type": "LinkText"})");
    FuzzLabel(markup, R"({"type": "AdvancedLabel"}, {"type": "LinkOpener"})");
}
