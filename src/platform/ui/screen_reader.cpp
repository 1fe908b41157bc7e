#include "platform/ui/screen_reader.h"

#include <span>

#include "platform/core/text.h"
#include "platform/engine/services.h"
#include "platform/ui/button.h"
#include "platform/ui/page_protocol.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_frame.h"

namespace Platform {
namespace {

/// What an entry reads at most: all the words of a page, as a renderer may send them. The words beyond it
/// are left out, so that the line stays within what the page holds.
constexpr std::size_t longestEntry = PageProtocol::mostWordBytes;

/// A label, a page or a button.
struct Entry {
    Handle<Component> source;
    Handle<Button> button;
    std::string text;
    Rect lastWord;
    /// Whether the text is the button's name, for want of a caption.
    bool named = false;
    /// Whether a word has been left out for want of room; those after it are too.
    bool full = false;
};

/// A solid part of an opaque item: whatever lies wholly within it is hidden from the items beneath.
struct Cover {
    std::size_t item;
    Rect band;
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
void AppendWord(Entry& entry, std::string_view word, const Rect& bounds) {
    const bool touches = std::abs(bounds.x - entry.lastWord.Right()) < bounds.height / 8 &&
                         bounds.y < entry.lastWord.Center().y;
    entry.full = entry.full || entry.text.size() + word.size() + (touches ? 0 : 1) > longestEntry;
    if (entry.full) return;
    if (!touches) entry.text += ' ';
    entry.text += word;
    entry.lastWord = bounds;
}

/// Each item once, and each word of a page once: what could hide a word is sought only among the few opaque
/// items above the page that overlap it.
class Reading {
public:
    /// With the button around each item, if any.
    Reading(const UiFrame& frame, const std::vector<Handle<Button>>& buttons)
        : m_items(frame.items), m_buttons(buttons) {
        for (std::size_t index = 0; index < m_items.size(); ++index) {
            if (const auto bands = m_items[index].SolidBands()) {
                for (const Rect& band : *bands) {
                    if (!band.IsEmpty()) m_covers.push_back({index, band});
                }
            }
        }
    }

    std::vector<Entry> Entries() {
        for (std::size_t index = 0; index < m_items.size(); ++index) Read(index);
        for (Entry& entry : m_entries) {
            entry.text = OnOneLine(entry.text);
            entry.named = entry.text.empty() && entry.button;
            if (entry.named) entry.text = OnOneLine(entry.button->Owner().name);
        }
        std::erase_if(m_entries, [](const Entry& entry) { return entry.text.empty(); });
        return std::move(m_entries);
    }

private:
    void Read(std::size_t index) {
        const DrawItem& item = m_items[index];
        const auto* const shaped = std::get_if<TextShape>(&item.shape);
        const auto* const painted = std::get_if<PaintedText>(&item.shape);
        const Handle<Button>& button = m_buttons[index];
        if (!shaped && !painted && !button) return;
        const Rect bounds = item.Bounds().Intersection(m_screen);
        if (bounds.IsEmpty()) return;

        m_above.clear();
        const auto above = std::ranges::upper_bound(m_covers, index, {}, &Cover::item);
        for (const Cover& cover : std::span(above, m_covers.end())) {
            if (!cover.band.Intersection(bounds).IsEmpty()) m_above.push_back(cover.band);
        }
        const Handle<Component> source = button ? Handle<Component>(button) : item.source;
        if (!painted) {
            Add(source, button, shaped ? shaped->layout->Content().text : std::string_view(), bounds, shaped);
            return;
        }
        for (const PageProtocol::Word& word : *painted->words) {
            const Rect box = word.box.Moved(painted->offset);
            if (box.Intersection(painted->rect).IsEmpty()) continue;
            const Rect wordBounds = item.ScreenBounds(box).Intersection(bounds);
            if (!wordBounds.IsEmpty()) Add(source, button, word.text, wordBounds, true);
        }
    }

    void Add(const Handle<Component>& source, const Handle<Button>& button, std::string_view text,
             const Rect& bounds, bool isText) {
        if (std::ranges::any_of(m_above, [&](const Rect& band) { return band.Covers(bounds); })) return;
        if (m_entries.empty() || m_entries.back().source != source) m_entries.push_back({source, button});
        if (isText) AppendWord(m_entries.back(), text, bounds);
    }

    const std::vector<DrawItem>& m_items;
    const std::vector<Handle<Button>>& m_buttons;
    const Rect m_screen = ScreenBounds();
    /// By item, from back to front.
    std::vector<Cover> m_covers;
    /// The bands above the item at hand that overlap it.
    std::vector<Rect> m_above;
    std::vector<Entry> m_entries;
};

/// What was read of the latest frame. It is read again only once the frame, or a button of its, has changed.
struct LatestReading {
    /// Whether this was read of the frame as it stands.
    bool Fits(const UiFrame& frame, const std::vector<Handle<Button>>& buttonsNow) const {
        const auto sameName = [](const Entry& entry) {
            return !entry.named || (entry.button && OnOneLine(entry.button->Owner().name) == entry.text);
        };
        return read && screen == ScreenBounds() && items == frame.items && buttons == buttonsNow &&
               std::ranges::all_of(entries, sameName);
    }

    bool read = false;
    Rect screen;
    std::vector<DrawItem> items;
    /// The button around each item, if any.
    std::vector<Handle<Button>> buttons;
    std::vector<Entry> entries;
    /// Made when first asked for.
    std::optional<std::string> line;
};

LatestReading& Read(UiFrame& frame) {
    std::vector<Handle<Button>> buttons;
    buttons.reserve(frame.items.size());
    for (const DrawItem& item : frame.items) buttons.push_back(ButtonAround(&item.source->Owner()));

    auto& latest = GetServices().GetOrCreate<LatestReading>();
    if (latest.Fits(frame, buttons)) return latest;
    latest.entries = Reading(frame, buttons).Entries();
    latest.read = true;
    latest.screen = ScreenBounds();
    latest.items = std::move(frame.items);
    latest.buttons = std::move(buttons);
    latest.line.reset();
    return latest;
}

}  // namespace

std::vector<std::string> VisibleTexts() {
    UiFrame frame = UiFrame::Compose();
    std::vector<std::string> texts;
    for (const Entry& entry : Read(frame).entries) texts.push_back(entry.text);
    return texts;
}

std::string DescribeScreen() {
    UiFrame frame = UiFrame::Compose();
    LatestReading& latest = Read(frame);
    if (!latest.line) {
        std::string& line = latest.line.emplace();
        for (const Entry& entry : latest.entries) {
            if (!line.empty()) line += " | ";
            line += entry.button ? '[' + entry.text + ']' : entry.text;
        }
    }
    return *latest.line;
}

bool ClickButton(std::string_view captionOrName) {
    UiFrame frame = UiFrame::Compose();
    const std::vector<Entry> entries = Read(frame).entries;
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
