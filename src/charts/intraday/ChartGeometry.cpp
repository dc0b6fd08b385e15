/*
 * Measures how far a point lies from another point or from a line segment, the latter by dropping
 * a perpendicular and moving to an end point when its foot falls outside.
 */
#include "charts/intraday/ChartGeometry.h"

#include <cmath>
#include <cstdint>

double PointDistance(int x1, int y1, int x2, int y2) {
    // Widened before subtracting, so coordinates far apart cannot overflow int.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double DistanceToSegment(int px, int py, int x1, int y1, int x2, int y2) {
    // A segment of no length would make norm zero and the divisions below fail.
    if (x1 == x2 && y1 == y2)
        return PointDistance(px, py, x1, y1);
    using i64 = std::int64_t;
    // The line is a*x + b*y + k = 0. For (0,0)-(10,0) and the point (3,4), a = 0, b = 10, k = 0, h
    // = -30 and norm = 100, so the foot is (3,0) and the distance 4.
    const i64 a = static_cast<i64>(y1) - y2;
    const i64 b = static_cast<i64>(x2) - x1;
    const i64 k = static_cast<i64>(x1) * y2 - static_cast<i64>(x2) * y1;
    const i64 h = static_cast<i64>(py) * a - static_cast<i64>(px) * b;
    const i64 norm = a * a + b * b;
    i64 fx = (h * b + a * k) / -norm;
    i64 fy = (h * a - k * b) / norm;
    if (x1 != x2) {
        // Index of the end with the smaller x, so the ends may be passed in either order. For the
        // point (13,4) the foot at x 13 moves back to (10,0), and the distance is 5.
        const int lo = x1 < x2 ? 0 : 1;
        const i64 xs[2] = {x1, x2};
        const i64 ys[2] = {y1, y2};
        if (fx < xs[lo] && fx < xs[1 - lo]) {
            fx = xs[lo];
            fy = ys[lo];
        } else if (fx > xs[lo] && fx > xs[1 - lo]) {
            fx = xs[1 - lo];
            fy = ys[1 - lo];
        }
    } else {
        // All x are equal on a vertical segment, so y decides whether the foot lies beyond an end.
        const i64 top = y1 < y2 ? y1 : y2;
        const i64 bottom = y1 < y2 ? y2 : y1;
        if (fy < top) {
            fx = x1;
            fy = top;
        } else if (fy > bottom) {
            fx = x1;
            fy = bottom;
        }
    }
    const double dx = static_cast<double>(fx - px);
    const double dy = static_cast<double>(fy - py);
    return std::sqrt(dx * dx + dy * dy);
}
