/*
 * Converts and compares rectangles, widening the float members to double before any sum so that
 * rounding to float happens once, when a result is stored.
 */
#include "engine/geometry.h"

RectF MakeRectF(double x, double y, double width, double height)
{
    return RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

void AdjustRectF(RectF& rect, double dx, double dy, double dw, double dh)
{
    rect = MakeRectF(double(rect.x) + dx, double(rect.y) + dy, double(rect.width) + dw, double(rect.height) + dh);
}

RectF RectToRectF(const RECT& rect)
{
    return MakeRectF(rect.left, rect.top, double(rect.right) - rect.left, double(rect.bottom) - rect.top);
}

RECT RectFToRect(const RectF& rect)
{
    RECT result;
    result.left = static_cast<LONG>(double(rect.x));
    result.top = static_cast<LONG>(double(rect.y));
    // The sum is truncated, not the width: x 0.75 and width 1.5 give left 0 and right 2, while
    // truncating each part first would give 1.
    result.right = static_cast<LONG>(double(rect.x) + double(rect.width));
    result.bottom = static_cast<LONG>(double(rect.y) + double(rect.height));
    return result;
}

bool RectsOverlap(const RectF& a, const RectF& b)
{
    const double ax = a.x, ay = a.y, aw = a.width, ah = a.height;
    const double bx = b.x, by = b.y, bw = b.width, bh = b.height;
    return ax - (bx + bw) < -GEOMETRY_TOLERANCE && (ax + aw) - bx > GEOMETRY_TOLERANCE &&
        (ay + ah) - by > GEOMETRY_TOLERANCE && ay - (by + bh) < -GEOMETRY_TOLERANCE;
}

bool RectFContains(const RectF& rect, double x, double y)
{
    const double rx = rect.x, ry = rect.y, rw = rect.width, rh = rect.height;
    // For x 0 and width 10, a point at 0 is inside and one at 10 is outside, so of two adjoining
    // rectangles only the right one claims the shared edge.
    return x - rx >= -GEOMETRY_TOLERANCE && y - ry >= -GEOMETRY_TOLERANCE && x - (rx + rw) < -GEOMETRY_TOLERANCE &&
        y - (ry + rh) < -GEOMETRY_TOLERANCE;
}
