#pragma once

// Pixel snapping and the hit-test distances shared by the K-line, time-share and tick charts and the drawing
// tools. Stateless.

// v cut toward zero, or the neighbouring integer when v lies within 0.01 of it. Inline: the charts map every
// point of a frame through it.
inline int RoundToPixel(float v) {
    const int i = static_cast<int>(v);
    const float f = v - static_cast<float>(i);
    if (f - 1.0f > -0.01f && f - 1.0f < 0.01f)
        return i + 1;
    if (f + 1.0f > -0.01f && f + 1.0f < 0.01f)
        return i - 1;
    return i;
}
double PointDistance(int x1, int y1, int x2, int y2);
// Distance from (px, py) to the segment (x1, y1)-(x2, y2). The foot of the perpendicular is found in integers
// (truncating), computed in 64 bits so that wide charts do not overflow.
double DistanceToSegment(int px, int py, int x1, int y1, int x2, int y2);
