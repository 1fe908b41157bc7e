// The screen in words, for whoever has no pixels to look at: the console, and tests. Main thread only.
//
// A text is visible unless it is switched off, transparent, off the screen or wholly behind something
// opaque. Markup is left out, and each stretch of white space is one blank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// The visible labels, pages and buttons, from back to front. A button without a caption gives its name.
std::vector<std::string> VisibleTexts();

/// The same on one line, with buttons in brackets: "No connection | [RETRY] | [NO]".
std::string DescribeScreen();

/// Clicks the middle of the topmost visible button with that caption or object name, as a pointer would.
/// False when there is none that a pointer could reach and that is interactable.
bool ClickButton(std::string_view captionOrName);

}  // namespace Platform
