#include "platform/modules/module.h"

#include "platform/engine/template.h"
#include "platform/modules/metadata.h"
#include "support/test_engine.h"

using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

class ModuleTest : public testing::Test {
protected:
    static Bytes Image(const std::string& variant) {
        return ReadFileBytes(ORVI_BUILD_DIR "/lib/libtest_module_" + variant + ".so");
    }

    static void ExpectRefused(const Bytes& image, const std::string& reason) {
        EXPECT_THAT([&] { Module::Load(image); }, ThrowsMessage<ModuleError>(HasSubstr(reason)));
    }

    SceneObject& Stamped() {
        SceneObject& object = engine.Instantiate(R"({"name": "A", "components": [{"type": "Stamp"}]})");
        engine.Step();
        return object;
    }

    Testing::TestEngine engine;
};

TEST_F(ModuleTest, ALaterModuleTakesOverWhileObjectsOfTheEarlierKeepRunning) {
    EXPECT_THROW(Stamped(), TemplateError);
    Module::Load(Image("FIRST"));
    SceneObject& early = Stamped();
    Module::Load(Image("SECOND"));
    early.tag.clear();
    EXPECT_EQ(Stamped().tag, "SECOND");
    EXPECT_EQ(early.tag, "FIRST");
    Module::Load(Image("FIRST"));
    EXPECT_EQ(Stamped().tag, "FIRST");
}

TEST_F(ModuleTest, BytesThatAreNoModuleGiveAnErrorAndDoNotSpoilTheNextLoad) {
    ExpectRefused({}, "not a shared object");
    ExpectRefused(Bytes(5000, 'x'), "not a shared object");
    for (const std::size_t size : {10, 100, 5000}) {
        Bytes cut = Image("FIRST");
        cut.resize(size);
        ExpectRefused(cut, "cut short");
    }
    ExpectRefused(Image("UNRESOLVED"), "NotInThisLauncher");
    Module::Load(Image("FIRST"));
    EXPECT_EQ(Stamped().tag, "FIRST");
}

TEST_F(ModuleTest, WhatAFailedLoadRegisteredStaysSafeToUseAndTheLoadCanBeRepeated) {
    ExpectRefused(Image("NO_ENTRY"), "no OrviModuleEntry");
    EXPECT_EQ(Stamped().tag, "NO_ENTRY");
    ExpectRefused(Image("FAILS_ONCE"), "not yet");
    EXPECT_EQ(Stamped().tag, "FAILS_ONCE");
    EXPECT_NO_THROW(Module::Load(Image("FAILS_ONCE")));
}

TEST(MetadataTest, ChecksTheLibraryAndItsInterfaceVersion) {
    const char* const extended = R"({"library": "network", "interfaceVersion": 1, "more": true})";
    const std::pair<const char*, const char*> cases[] = {
        {extended, "OK"},
        {R"({"library": "network", "interfaceVersion": 999})", "InterfaceMismatch"},
        {R"({"library": "physics", "interfaceVersion": 1})", "UnknownLibrary"},
        {R"({"library": "network"})", "BadRecord"},
        {"[]", "BadRecord"},
        {"", "BadRecord"},
    };
    for (const auto& [record, result] : cases) {
        EXPECT_EQ(MetadataResultName(LoadMetadata(AsBytes(record), MetadataMode::Superset)), result)
            << record;
    }
    EXPECT_EQ(LoadMetadata(AsBytes(extended), MetadataMode::Exact), MetadataResult::BadRecord);
}

}  // namespace
