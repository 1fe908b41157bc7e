/*
 * Shows a web page in a window and turns clicks on three buttons into two callbacks. ShowNotice
 * sets the title and the buttons at once but only stores the address, which Start leaves to
 * LoadPage. It needs Awake to have run, since PlaceUpdateBtn works from the place recorded there,
 * and it must come before Start for a page to load.
 */
#include "launch_ui/notice_wnd.h"

#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/rect_transform.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<NoticeWnd>("NoticeWnd");

}  // namespace

void NoticeWnd::Bind(TemplateFields& fields) {
    fields.Require("titleTxt", titleTxt);
    fields.Require("webView", webView);
    fields.Require("startBtn", startBtn);
    fields.Require("updateBtn", updateBtn);
    fields.Require("closeBtn", closeBtn);
}

void NoticeWnd::Awake() {
    m_clicks.push_back(startBtn->onClick.Subscribe([this] { OnCloseBtnClick(); }));
    m_clicks.push_back(updateBtn->onClick.Subscribe([this] { OnUpdateBtnClick(); }));
    m_clicks.push_back(closeBtn->onClick.Subscribe([this] { OnCloseBtnClick(); }));
    // Recorded before PlaceUpdateBtn first moves the button, so that a later notice without
    // `force` can put it back.
    if (const auto rect = updateBtn->Owner().GetComponent<RectTransform>()) {
        m_updateBtnBeside = {rect->anchorMin.x, rect->anchorMax.x, rect->offsetMin.x, rect->offsetMax.x};
    }
}

void NoticeWnd::ShowNotice(std::string noticeUrl, const std::string& title, bool force,
                           std::function<void()> update, std::function<void()> close) {
    ShowNotice(std::move(noticeUrl), AddressSpace::Local, title, force, std::move(update), std::move(close));
}

void NoticeWnd::ShowNotice(std::string noticeUrl, AddressSpace noticeReach, const std::string& title,
                           bool force, std::function<void()> update, std::function<void()> close) {
    onUpdateAction = std::move(update);
    onCloseAction = std::move(close);
    titleTxt->SetText(title);
    startBtn->Owner().SetActive(!force);
    PlaceUpdateBtn(force);
    // LoadPage reads both members after its wait, so a second notice during that wait still
    // changes the page.
    url = std::move(noticeUrl);
    reach = noticeReach;
}

void NoticeWnd::PlaceUpdateBtn(bool alone) {
    const auto rect = updateBtn->Owner().GetComponent<RectTransform>();
    if (!rect) return;  // it fills its parent, so it is in the middle already
    Span span = m_updateBtnBeside;
    if (alone) {
        // The same width, with its anchors and its offsets each centred on the parent's middle.
        const float anchorShift = 0.5F - (span.anchorMin + span.anchorMax) / 2;
        // Anchors 0.5 and 0.9 shift by -0.2 to 0.3 and 0.7; offsets 10 and 30 shift by -20 to -10
        // and 10.
        const float offsetShift = -(span.offsetMin + span.offsetMax) / 2;
        span = {span.anchorMin + anchorShift, span.anchorMax + anchorShift, span.offsetMin + offsetShift,
                span.offsetMax + offsetShift};
    }
    // Only the horizontal values are written; the vertical ones stay as they are.
    rect->anchorMin.x = span.anchorMin;
    rect->anchorMax.x = span.anchorMax;
    rect->offsetMin.x = span.offsetMin;
    rect->offsetMax.x = span.offsetMax;
}

void NoticeWnd::Clear() {
    onUpdateAction = nullptr;
    onCloseAction = nullptr;
    if (webView) webView->ClearCache();
}

void NoticeWnd::Start() {
    if (!url.empty()) StartRoutine(LoadPage());
}

Routine NoticeWnd::LoadPage() {
    // Without a canvas the loop ends at once; with one it looks again each frame until a world
    // camera is set.
    const auto canvas = Owner().GetComponent<Canvas>();
    while (canvas && !canvas->WorldCamera()) co_await NextFrame();
    webView->Owner().SetActive(true);
    webView->Load(url, reach);
    webView->Show();
}

// Both call a copy, because the action may replace or clear itself.

void NoticeWnd::OnUpdateBtnClick() {
    if (const auto action = onUpdateAction) action();
}

void NoticeWnd::OnCloseBtnClick() {
    if (const auto action = onCloseAction) action();
    // The manager's way also runs Clear and resets its handle, so that the next AddNoticeWnd makes
    // a new window.
    if (const auto ui = PatchUIManager::Instance()) {
        ui->RemoveNoticeWnd();
    } else {
        Owner().Destroy();  // the notice outlives the manager when the game takes over
    }
}

}  // namespace Patch
