#include "platform/device/desktop/desktop_review.h"

#include "platform/device/service_settings.h"
#include "platform/engine/main_thread.h"

namespace Platform {
namespace {

template <typename T>
std::shared_ptr<T> EndNextFrame(bool succeeds, const char* errorCode) {
    auto operation = std::make_shared<T>();
    GetMainThread()->Post([=] { succeeds ? operation->Succeed() : operation->Fail(errorCode); });
    return operation;
}

}  // namespace

DesktopReview::DesktopReview()
    : m_outcome(Outcome{ReadServiceChoice("review", "outcome", {"launched", "launchFails"})}) {}

std::shared_ptr<StoreReview::FlowRequest> DesktopReview::RequestFlow() {
    return EndNextFrame<FlowRequest>(m_outcome != Outcome::Unavailable, "Unavailable");
}

std::shared_ptr<Operation> DesktopReview::LaunchFlow(const std::string& /*reviewInfo*/) {
    return EndNextFrame<Operation>(m_outcome == Outcome::Launched, "LaunchFailed");
}

}  // namespace Platform
