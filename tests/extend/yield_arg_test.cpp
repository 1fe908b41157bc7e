/*
 * Checks the shorthands for the first argument of a YieldArg and the clamping of its progress.
 */
#include "extend/yield_arg.h"

#include <gtest/gtest.h>

namespace {

TEST(YieldArgTest, TheShorthandsTouchOnlyTheFirstElementAndCheckItsType) {
    YieldArg fresh;
    EXPECT_FALSE(fresh.fn() || fresh.resultTo<int>());
    fresh.setResult(4);
    EXPECT_EQ(fresh.resultTo<int>(), 4);
    EXPECT_THROW(fresh.resultTo<float>(), std::bad_any_cast);

    YieldArg given(std::vector<std::any>{1, 2});
    EXPECT_THROW(given.fn(), std::bad_any_cast);
    // Replaces the integer 1 with a string; the second element keeps its 2.
    given.setFn("name");
    EXPECT_EQ(given.fn(), "name");
    EXPECT_EQ(std::any_cast<int>(given.args.at(1)), 2);
}

TEST(YieldArgTest, NormalizedProgressStaysBetweenZeroAndOne) {
    // 3 of 2 is held at 1, and -1 of 1 at 0. With a maximum of zero, progress 1 counts as complete
    // and 0 as not begun.
    const float cases[][3] = {{1, 4, 0.25F}, {3, 2, 1}, {-1, 1, 0}, {1, 0, 1}, {0, 0, 0}};
    for (const auto& [progress, maxProgress, expected] : cases) {
        YieldArg arg;
        arg.progress = progress;
        arg.maxProgress = maxProgress;
        EXPECT_EQ(arg.normalizedProgress(), expected);
    }
}

}  // namespace
