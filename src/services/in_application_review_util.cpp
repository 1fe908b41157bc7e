/*
 * Runs the store's review flow as a routine with two waits: one for the review information, one
 * for the launch that uses it. A failure at either step goes through `ReportFailure` and ends the
 * routine, so a run that reaches its end calls the callback once.
 */
#include "services/in_application_review_util.h"

#include "extend/app_utils.h"
#include "platform/core/log.h"
#include "platform/device/store_review.h"
#include "platform/engine/services.h"

using namespace Platform;
using Patch::ReviewCallback;

namespace InApplicationReviewUtil {
namespace {

void ReportFailure(const Operation& failed, Log::Level level, const ReviewCallback& callback) {
    Log::Write(level, "OpenAndroidReview requestFlowOperation Error:" + failed.Error());
    if (callback) callback(false, failed.Error());
}

}  // namespace

void OpenReview(ReviewCallback callback) {
    AppUtils::GetGlobalHost().StartRoutine(OpenAndroidReview(std::move(callback)));
}

Routine OpenAndroidReview(ReviewCallback callback) {
    Log::Info("OpenAndroidReview Start!");
    auto& store = GetServices().Get<StoreReview>();

    // Kept in a local across the wait, because the outcome and `reviewInfo` are read from it
    // afterwards.
    const auto request = store.RequestFlow();
    co_await request;
    if (!request->Succeeded()) {
        ReportFailure(*request, Log::Level::Info, callback);
        co_return;
    }

    // `reviewInfo` is used only after the first operation has succeeded.
    const auto launch = store.LaunchFlow(request->reviewInfo);
    co_await launch;
    if (!launch->Succeeded()) {
        ReportFailure(*launch, Log::Level::Error, callback);
        co_return;
    }

    if (callback) callback(true, "In - app review launch is done");
    Log::Info("OpenAndroidReview End!");
}

}  // namespace InApplicationReviewUtil
