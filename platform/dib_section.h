// A 32-bit DIB section with rows from the top, the layout GDI+ scan lines and the image
// lists' pictures use; bits receives its pixel memory.
#pragma once

#include <windows.h>

#include "platform/handles.h"

inline UniqueGdiObject CreateTopDownDib(int width, int height, void** bits, HDC dc = nullptr)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows run from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!*bits)
        dib.reset();
    return dib;
}
