/*
 * Measures a string through GdipMeasureString and returns the box in the engine's own rectangle
 * type.
 */
#include "engine/text_measure.h"

bool MeasureText(GpGraphics* graphics, const std::wstring& text, GpFont* font, GpStringFormat* format,
                 const RectF& layout, RectF& bounds)
{
    // A null format is let through: GDI+ then lays out with its defaults.
    if (!graphics || !font)
        return false;
    Gdiplus::RectF area(layout.x, layout.y, layout.width, layout.height), box;
    if (GdipMeasureString(graphics, text.c_str(), int(text.size()), font, &area, format, &box, nullptr, nullptr) != Ok)
        return false;
    bounds = RectF{box.X, box.Y, box.Width, box.Height};
    return true;
}
