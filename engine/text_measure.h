// Measuring a text as GDI+ would lay it out.
#pragma once

#include "platform/gdiplus_api.h"

#include <string>

#include "engine/geometry.h"

// The bounding box of the whole text laid out in layout (0 x 0: without limits) goes to
// bounds; false when GDI+ fails, leaving bounds as it was.
bool MeasureText(Gdiplus::GpGraphics* graphics, const std::wstring& text, Gdiplus::GpFont* font,
                 Gdiplus::GpStringFormat* format, const RectF& layout, RectF& bounds);
