#include "platform/ui/screen_reader.h"

#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_frame.h"

namespace Platform {
namespace {

/// A label, a page or a button.
struct Entry {
    Handle<Component> source;
    Handle<Button> button;
    std::string text;
    Rect lastWord;
};

std::string OnOneLine(std::string_view text) {
    std::string line;
    for (text = Trim(text); !text.empty();) {
        const char* const start = text.data();
        if (!IsWhiteSpace(TakeCodePoint(text))) {
            line.append(start, text.data());
        } else if (!line.ends_with(' ')) {
            line += ' ';
        }
    }
    return line;
}

Handle<Button> ButtonAround(Handle<SceneObject> object) {
    for (; object; object = object->Parent()) {
        auto button = object->GetComponent<Button>();
        if (button && button->IsEnabled()) return button;
    }
    return nullptr;
}

/// A page is drawn word by word, and Chinese character by character: only a gap makes a blank.
void AppendWord(Entry& entry, const std::string& word, const Rect& bounds) {
    const bool touches = std::abs(bounds.x - entry.lastWord.Right()) < bounds.height / 8 &&
                         bounds.y < entry.lastWord.Center().y;
    entry.text += touches ? word : ' ' + word;
    entry.lastWord = bounds;
}

std::vector<Entry> ReadEntries(const UiFrame& frame) {
    std::vector<Entry> entries;
    for (auto item = frame.items.begin(); item != frame.items.end(); ++item) {
        const auto* const shaped = std::get_if<TextShape>(&item->shape);
        const auto* const painted = std::get_if<PaintedText>(&item->shape);
        const std::string* const text = shaped    ? &shaped->layout->Content().text
                                        : painted ? &painted->text
                                                  : nullptr;
        const auto button = ButtonAround(&item->source->Owner());
        const Rect bounds = item->Bounds().Intersection(ScreenBounds());
        const auto hides = [&](const DrawItem& above) { return above.Hides(bounds); };
        if ((!text && !button) || bounds.IsEmpty() || std::any_of(item + 1, frame.items.end(), hides))
            continue;

        const Handle<Component> source = button ? Handle<Component>(button) : item->source;
        if (entries.empty() || entries.back().source != source) entries.push_back({source, button});
        if (text) AppendWord(entries.back(), *text, bounds);
    }
    for (Entry& entry : entries) {
        entry.text = OnOneLine(entry.text);
        if (entry.text.empty() && entry.button) entry.text = OnOneLine(entry.button->Owner().name);
    }
    std::erase_if(entries, [](const Entry& entry) { return entry.text.empty(); });
    return entries;
}

}  // namespace

std::vector<std::string> VisibleTexts() {
    std::vector<std::string> texts;
    for (Entry& entry : ReadEntries(UiFrame::Compose())) texts.push_back(std::move(entry.text));
    return texts;
}

std::string DescribeScreen() {
    std::string line;
    for (const Entry& entry : ReadEntries(UiFrame::Compose())) {
        if (!line.empty()) line += " | ";
        line += entry.button ? '[' + entry.text + ']' : entry.text;
    }
    return line;
}

bool ClickButton(std::string_view captionOrName) {
    const UiFrame frame = UiFrame::Compose();
    const std::vector<Entry> entries = ReadEntries(frame);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->button || !entry->button->IsInteractable()) continue;
        SceneObject& object = entry->button->Owner();
        if (entry->text != captionOrName && object.name != captionOrName) continue;
        const Vector2 middle = Placement::Of(object).ScreenRect().Intersection(ScreenBounds()).Center();
        if (frame.HitTest(middle) != &object) continue;
        ClickAt(middle);
        return true;
    }
    return false;
}

}  // namespace Platform
