// Starts the attribution service, and keeps what it finds out about where the player came from.
// `SDKUtil::Init` puts it on the global host's object. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/device/attribution.h"
#include "platform/engine/component.h"

namespace Patch {

class IAppsFlyerConversionData {
public:
    virtual ~IAppsFlyerConversionData() = default;

    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class IAppsFlyerUserInvite {
public:
    virtual ~IAppsFlyerUserInvite() = default;

    virtual void onInviteLinkGenerated(const std::string& link) = 0;
    virtual void onInviteLinkGeneratedFailure(const std::string& error) = 0;
    virtual void onOpenStoreLinkGenerated(const std::string& link) = 0;
};

class AppsFlyerObjectScript : public Platform::Component,
                              public IAppsFlyerConversionData,
                              public IAppsFlyerUserInvite {
public:
    using LinkHandler = std::function<void(const std::string& link)>;
    using Texts = std::vector<std::string>;

    // Preference keys, used without the user prefix.
    static constexpr const char* KEY_MEDIA_SOURCE = "AF_MediaSource";
    static constexpr const char* KEY_CAMPAIGN = "AF_Campaign";
    static constexpr const char* KEY_DEEP_VALUE = "AF_DeepLinkValue";
    static constexpr const char* KEY_PID = "AF_Pid";
    static constexpr const char* KEY_AFXP = "AF_XP";
    static constexpr const char* KEY_IS_SPECIAL = "AF_IsSpecial";

    AppsFlyerObjectScript();

    /// Whether the player came through the special ad channel. Once true, it stays true.
    bool IsSpecialChannelUser() const;
    std::string GetMediaSource() const;
    std::string GetDeepLinkValue() const;

    /// The latest deep link, given only once.
    static std::string GetAFDeepLinkUrl();
    /// The raw text of the latest conversion data.
    static std::string GetAFCallBackData() { return afCallBackData; }
    /// The raw text of the latest app-open attribution.
    static std::string GetAFAttributionData() { return afAttributionData; }
    /// Empty when there is no attribution service.
    static std::string GetgetAppsFlyerId();

    // Those that take keys and values throw `std::invalid_argument` for too few values or a repeated key.
    static void TriggerLogEvent(const std::string& eventName, const Texts& keys, const Texts& values);
    /// `linkHandle` gets this link and every later one, until it is replaced.
    static void generateAppsFlyerLink(const Platform::TextPairs& parameters, LinkHandler linkHandle);
    static void generateAppsFlyerLink(const Texts& keys, const Texts& values, LinkHandler linkHandle);

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    /// Keeps the text, then throws `JsonError` when it is not a JSON object.
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
    void onInviteLinkGenerated(const std::string& link) override;
    void onInviteLinkGeneratedFailure(const std::string& error) override;
    void onOpenStoreLinkGenerated(const std::string& link) override;
    void OnDeepLink(const Platform::DeepLink& args);
    void AppsFlyerOnRequestResponse(int statusCode);

    // From the settings, and read when the component starts.
    std::string devKey;
    std::string iosdevKey;
    std::string appID;
    bool isDebug;
    /// Has no effect: conversion data is always asked for.
    bool getConversionData = true;
    std::string liknTemplate;

protected:
    void Start() override;

private:
    template <typename Argument>
    void Listen(Platform::Event<Argument>& event, void (AppsFlyerObjectScript::*handler)(Argument));

    static inline std::string deepLinkUrl;
    static inline std::string afCallBackData;
    static inline std::string afAttributionData;
    static inline LinkHandler generateLinkHandle;

    std::vector<Platform::Subscription> m_subscriptions;
};

}  // namespace Patch
