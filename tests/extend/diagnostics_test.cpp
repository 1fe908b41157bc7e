/*
 * Checks that an object's full path joins the names from its top-level ancestor down to itself,
 * and that no object gives an empty path.
 */
#include "extend/diagnostics.h"

#include "support/test_engine.h"

using namespace GlobalUtils;

namespace {

TEST(DiagnosticsTest, TheFullPathRunsFromTheTopLevelDown) {
    Testing::TestEngine engine;
    auto& root =
        engine.Instantiate(R"({"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}]})");
    EXPECT_EQ(GetTransformFullPath(root.Find("B/C")), "A/B/C");
    EXPECT_EQ(GetTransformFullPath(&root), "A");
    EXPECT_EQ(GetTransformFullPath(nullptr), "");
}

}  // namespace
