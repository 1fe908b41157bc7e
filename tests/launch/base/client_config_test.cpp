/*
 * Loads the client configuration and the string table from resources that each test writes.
 * ClientConfig::Init fills the shared ClientConfig::Instance, which the server and domain look-ups
 * then read, so the resource has to be written and Init called first.
 */
#include "launch/base/client_config.h"

#include "launch/base/language.h"
#include "support/test_engine.h"

using namespace Patch;
using testing::HasSubstr;

namespace {

struct ClientConfigTest : testing::Test, Testing::TestEngine {};

TEST_F(ClientConfigTest, FindsTheSelectedServerAndTheLastDomainTaggedNone) {
    WriteResource("ClientConfig", R"({
        "selectSeverType": 2, "unknown": true,
        "serverList": [{"serverId": 1, "app_id": "one"}, {"serverId": 2, "app_id": "two"}],
        "DomainList": [{"DomainTag": "none", "DomainUrl": "a"}, {"DomainTag": "none", "DomainUrl": "b"},
                       {"DomainTag": "None", "DomainUrl": "c"}]})");
    ClientConfig::Init();
    EXPECT_EQ(RequireCurrentServer().app_id, "two");
    // Of the two exact matches the later one wins; "None" is no match, since case counts.
    EXPECT_EQ(ClientConfig::Instance->GetCurDomainInfo()->DomainUrl, "b");

    // No entry has serverId 3, and the look-up follows the new value without another Init.
    ClientConfig::Instance->selectSeverType = 3;
    EXPECT_EQ(FindCurrentServer(), nullptr);
}

TEST_F(ClientConfigTest, AConfigurationThatCannotBeUsedIsLoggedAndThrown) {
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "ClientConfig Load Error"},
        {"", "ClientConfig jsonStr empty Error"},
        {R"({"serverList": null})", "ClientConfig Instance.serverList null Error"},
        {R"({"serverList": [{"serverId": 1}, {"serverId": 1}]})", "serverId 1 is used twice"},
        {R"({"serverList": [{"app_secret": "hunter2)", "malformed JSON"},
    };
    for (const auto& [text, message] : cases) {
        // The case without a text has to stay first, because a resource once written remains for
        // the cases after it.
        if (text) WriteResource("ClientConfig", text);
        EXPECT_THAT(&ClientConfig::Init, testing::ThrowsMessage<std::runtime_error>(HasSubstr(message)));
        EXPECT_THAT(log.Errors().back(), HasSubstr(message));
    }
    // The malformed text holds a secret, so the error may not quote it.
    EXPECT_FALSE(log.Contains("hunter2"));
}

TEST_F(ClientConfigTest, TheStringTableIsReadOnceAndAMissingKeyGivesItselfOrNothing) {
    WriteResource("language_cn", R"({"hello": "你好", "count": 3})");
    EXPECT_EQ(Language::GetStr("hello"), "你好");
    // This second table must go unseen: "late" stays unknown, and "count" still comes from the
    // first one, as text.
    WriteResource("language_cn", R"({"late": "too late"})");
    EXPECT_EQ(Language::GetStr("count"), "3");
    EXPECT_EQ(Language::GetStr("late"), "late");
    EXPECT_EQ(Language::GetStr("late", true), std::nullopt);
}

}  // namespace
