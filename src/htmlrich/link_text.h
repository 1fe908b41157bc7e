// A basic label whose anchors, `<a href=target>text</a>`, open their target when they are clicked.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/basic_label.h"
#include "platform/ui/pointer_handler.h"

class LinkText : public Platform::BasicLabel, public Platform::PointerHandler {
public:
    struct HyperlinkInfo {
        /// The first and the last vertex of the link's text. Each character has four, markup included.
        std::int32_t startIndex = 0;
        std::int32_t endIndex = 0;
        /// The target, without the double quotes that may stand around it.
        std::string name;
        /// One for each line, in the label's local space.
        std::vector<Platform::Rect> boxes;
    };

    void SetVerticesDirty() override;
    void OnPointerClick(const Platform::PointerEvent& event) override;

protected:
    void OnPopulateMesh(std::vector<Platform::Vector2>& vertices) override;
    /// Rebuilds `m_HrefInfos`, and gives the text without its anchor tags. A target is what the basic label
    /// takes for one, so that no anchor is hidden without being a link (see `AnchorTargetLength`).
    virtual std::string GetOutputText(const std::string& outputText);

    std::vector<HyperlinkInfo> m_HrefInfos;

private:
    std::string m_OutputText;
};
