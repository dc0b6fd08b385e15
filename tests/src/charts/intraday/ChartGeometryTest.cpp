#include "charts/intraday/ChartGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ChartGeometry, SnapsWithinAHundredthOfAPixel) {
    const struct {
        float v;
        int pixel;
    } cases[] = {{12.995f, 13}, {12.98f, 12}, {-3.995f, -4}, {7.0f, 7}, {-2.5f, -2}, {0.009f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToPixel(c.v), c.pixel) << c.v;
}

TEST(ChartGeometry, DistancesToPointsAndSegments) {
    const struct {
        int px, py, x1, y1, x2, y2;
        double distance;
    } cases[] = {
        {5, 5, 0, 0, 0, 0, std::sqrt(50.0)},  // both ends coincide
        {10, 3, 0, 0, 4, 0, std::sqrt(45.0)}, // foot right of both ends: the right end
        {-3, 4, 0, 0, 4, 0, 5.0},             // foot left of both ends: the left end
        {2, 3, 0, 0, 4, 0, 3.0},              // foot on the segment
        {1, 9, 0, 0, 0, 5, std::sqrt(17.0)},  // vertical: below the lower end
        {2, 2, 0, 0, 4, 4, 0.0},              // on the segment
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DistanceToSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.distance, 1e-9) << c.px << "," << c.py;
    EXPECT_NEAR(PointDistance(0, 0, 3, 4), 5.0, 1e-12);
}

TEST(ChartGeometry, WideChartsDoNotOverflow) {
    // The integer products exceed 32 bits here; the foot lies on the segment, 40 pixels below it.
    EXPECT_NEAR(DistanceToSegment(30000, 40040, 0, 40000, 60000, 40000), 40.0, 1e-9);
    EXPECT_NEAR(DistanceToSegment(30000, 40000, 0, 0, 60000, 80000), 0.0, 1.5);
}
