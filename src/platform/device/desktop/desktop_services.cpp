#include "platform/device/desktop/desktop_services.h"

#include "platform/device/desktop/desktop_ads.h"
#include "platform/device/desktop/desktop_analytics.h"
#include "platform/device/desktop/desktop_attribution.h"
#include "platform/device/desktop/desktop_consent.h"
#include "platform/device/desktop/desktop_crash_reporter.h"
#include "platform/device/desktop/desktop_java_bridge.h"
#include "platform/device/desktop/desktop_permissions.h"
#include "platform/device/desktop/desktop_push.h"
#include "platform/device/desktop/desktop_review.h"
#include "platform/device/desktop/desktop_social.h"
#include "platform/device/service_settings.h"
#include "platform/device/shared_storage.h"
#include "platform/engine/application.h"
#include "platform/engine/services.h"

namespace Platform {

void ProvideDesktopServices() {
    GetServiceKeys();  // a wrong value stops the start here, and not halfway through a launch

    Services& services = GetServices();
    const std::filesystem::path& dataFolder = GetApplication().persistentDataPath;
    // Provided first, so it outlives the backends that refer to it.
    ServiceFiles& files =
        services.Provide<ServiceFiles>(std::make_shared<ServiceFiles>(dataFolder / "services"));

    services.Provide<Analytics>(std::make_shared<DesktopAnalytics>(files));
    services.Provide<Attribution>(std::make_shared<DesktopAttribution>(files));
    services.Provide<CrashReporter>(std::make_shared<DesktopCrashReporter>(files));
    services.Provide<Social>(std::make_shared<DesktopSocial>(files));
    services.Provide<JavaBridge>(std::make_shared<DesktopJavaBridge>(files, dataFolder / "updates"));
    services.Provide<Permissions>(std::make_shared<DesktopPermissions>());
    services.Provide<SharedStorage>(std::make_shared<SharedStorage>(SharedStorage{dataFolder}));
    services.Provide<PushMessaging>(std::make_shared<DesktopPush>());
    services.Provide<RewardedAds>(std::make_shared<DesktopAds>());
    services.Provide<AdConsent>(std::make_shared<DesktopConsent>(files));
    services.Provide<StoreReview>(std::make_shared<DesktopReview>());
}

}  // namespace Platform
