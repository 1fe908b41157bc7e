/*
 * Feeds the speed meter running totals with their times and checks the first reading, a bursty
 * stream and a pause.
 */
#include "launch_ui/download_speed.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadSpeedTest, IsRightFromTheStartSmoothsBurstsAndFallsOffWhenNothingArrives) {
    Patch::DownloadSpeed speed;
    EXPECT_EQ(speed.Measure(100, 0), 0);
    EXPECT_FLOAT_EQ(speed.Measure(100.2, 0.1), 2);

    double amount = 100.2;
    for (int tenth = 2; tenth <= 50; ++tenth) {
        // Adding 0.4 on odd tenths only averages 2 per second, which the smoothed reading has to
        // stay near.
        amount += tenth % 2 ? 0.4 : 0;
        const float reading = speed.Measure(amount, tenth / 10.0);
        if (tenth > 20) {
            EXPECT_NEAR(reading, 2, 0.2);
        }
    }
    EXPECT_LT(speed.Measure(amount, 8), 0.05);
}

}  // namespace
