/*
 * Stores values under preference keys and reads them back by type, covering the stored types, the
 * ignored ones and absent values.
 */
#include "extend/typed_prefs.h"

#include "support/test_engine.h"

using namespace GlobalUtils;
using namespace Platform;

namespace {

TEST(TypedPrefsTest, StoresTheThreeTypesAndNothingElse) {
    const Testing::TestEngine engine;
    SaveObject("text", "value");
    SaveObject("int", -7);
    SaveObject("float", 1.5F);
    SaveObject("double", 1.5);
    SaveObject("", 1);
    const char* const absent = nullptr;
    // Both keys hold a value first, so the checks below show that an absent value replaces it with
    // an empty string and keeps the key.
    for (const char* key : {"absent", "unset"}) SaveObject(key, "old");
    SaveObject("absent", absent);
    SaveObject("unset", std::optional<std::string>());

    EXPECT_EQ(GetObject<std::string>("text"), "value");
    EXPECT_EQ(GetObject<int>("int"), -7);
    EXPECT_EQ(GetObject<float>("float"), 1.5F);
    EXPECT_FALSE(GetPreferences().HasKey("double") || GetPreferences().HasKey(""));
    EXPECT_EQ(GetObject<std::string>("missing"), "");
    for (const char* key : {"absent", "unset"}) {
        EXPECT_TRUE(GetPreferences().HasKey(key));
        EXPECT_EQ(GetObject<std::string>(key), "") << key;
    }
    // An unstored number type reads as zero, though the key holds 1.5.
    EXPECT_EQ(GetObject<double>("float"), 0);
    EXPECT_THROW(GetObject<std::vector<int>>("int"), std::invalid_argument);
}

}  // namespace
