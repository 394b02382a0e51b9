// Element and drawing rectangles: floats in host client pixels, compared with a tolerance.
#pragma once

#include <windows.h>

constexpr double GEOMETRY_TOLERANCE = 1e-7;

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectF& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectF& o) const { return !(*this == o); }
};

RectF MakeRectF(double x, double y, double width, double height);
// Adds to each coordinate in place; arithmetic in double, stored back as float.
void AdjustRectF(RectF& rect, double dx = 0, double dy = 0, double dw = 0, double dh = 0);
RectF RectToRectF(const RECT& rect);
// right = x + width and bottom = y + height, each truncated toward zero.
RECT RectFToRect(const RectF& rect);
// True when a and b overlap by more than the tolerance; touching edges do not overlap.
bool RectsOverlap(const RectF& a, const RectF& b);
// Left and top edges belong to the rectangle, right and bottom edges do not.
bool RectFContains(const RectF& rect, double x, double y);

// The signed client coordinates packed in a mouse message's lParam.
inline int LParamX(LPARAM lParam)
{
    return static_cast<short>(lParam & 0xFFFF);
}
inline int LParamY(LPARAM lParam)
{
    return static_cast<int>(static_cast<LONG>(lParam)) >> 16;
}
