#include "services/platform_utils.h"

#include "platform/engine/settings.h"

using namespace Platform;

int PlatformUtils::GetPlatform() {
    switch (GetSettings().platform) {
        case RuntimePlatform::Android:
            return static_cast<int>(PlatForm::PLATFORM_ANDROID);
        case RuntimePlatform::IPhone:
            return static_cast<int>(PlatForm::PLATFORM_IOS);
        case RuntimePlatform::Web:
            return static_cast<int>(PlatForm::PLATFORM_WEB);
        default:
            return static_cast<int>(PlatForm::PLATFORM_PC);
    }
}

int PlatformUtils::GetAppId() {
    return static_cast<int>(AppId::APP_ID_NORMAL);
}
