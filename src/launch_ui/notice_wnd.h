// The notice of a new application: a web page, and buttons that hand the player's choice back.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"

namespace Patch {

class NoticeWnd final : public Platform::Component {
public:
    /// With `force` there is no start button, and the update button stands alone in the middle of the
    /// window's width. `update` leaves the window open; `close` is followed by its removal. A window that
    /// already shows a page keeps it. The page comes only from addresses within `reach`.
    void ShowNotice(std::string noticeUrl, Platform::AddressSpace reach, const std::string& title, bool force,
                    std::function<void()> update, std::function<void()> close);
    /// The same for a page that game code names, which reaches all, as the game's own requests do.
    void ShowNotice(std::string noticeUrl, const std::string& title, bool force, std::function<void()> update,
                    std::function<void()> close);
    /// Drops both callbacks and the web view's cache.
    void Clear();

private:
    void Bind(Platform::TemplateFields& fields) override;
    void Awake() override;
    void Start() override;

    void PlaceUpdateBtn(bool alone);
    Platform::Routine LoadPage();
    void OnUpdateBtnClick();
    void OnCloseBtnClick();

    Platform::Handle<Platform::Label> titleTxt;
    Platform::Handle<Platform::WebView> webView;
    Platform::Handle<Platform::Button> startBtn, updateBtn, closeBtn;
    std::string url;
    Platform::AddressSpace reach = Platform::AddressSpace::Public;
    std::function<void()> onUpdateAction;
    std::function<void()> onCloseAction;
    std::vector<Platform::Subscription> m_clicks;

    /// Across its parent, the update button's place beside the start button, as the template gives it.
    struct Span {
        float anchorMin = 0, anchorMax = 1, offsetMin = 0, offsetMax = 0;
    };
    Span m_updateBtnBeside;
};

}  // namespace Patch
