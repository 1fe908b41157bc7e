// An HTML document, laid out and turned into things to draw. It fetches nothing itself. Lengths are CSS
// pixels. Only the page renderer program links it: the libraries beneath can crash or hang on a page.
// One thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/ui/draw_item.h"

namespace Platform {

class HtmlPage {
public:
    /// Bodies by address; an empty one stands for a file that could not be had.
    using Files = std::map<std::string, Bytes>;

    /// Reads the document at `url`, and the style sheets and pictures that it names, from `files`, which it
    /// does not keep. Throws `std::runtime_error` for a document that is too intricate to lay out.
    HtmlPage(const std::string& url, const Files& files);
    ~HtmlPage();

    /// The http and https addresses that it asked `files` for in vain.
    const std::vector<std::string>& MissingFiles() const;

    /// Lays it out, if the view's size has changed, and gives its height.
    float Height(Vector2 viewSize);
    /// What shows in a window of the page as wide as the view and `height` high, `scroll` below the top of
    /// the page. The layout is that of the view. The placements are not set.
    const std::vector<DrawItem>& Draw(Vector2 viewSize, float scroll, float height);

private:
    class Host;
    std::unique_ptr<Host> m_host;
};

}  // namespace Platform
