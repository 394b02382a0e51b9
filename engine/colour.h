// The engine's two colour forms: a COLORREF (0x00BBGGRR) with a separate alpha, and the
// GDI+ ARGB (0xAARRGGBB) that pens and brushes take.
#pragma once

#include <windows.h>

#include <cstdint>

using Argb = uint32_t;

// An alpha of 255 becomes 254, and so does an omitted alpha; only the low 8 bits count.
constexpr int COLOR_DEFAULT_ALPHA = 254;
Argb ColorToArgb(COLORREF colour, int alpha = COLOR_DEFAULT_ALPHA);
// The colour without its alpha; the alpha byte goes to *alpha when asked for.
COLORREF ArgbToColorRef(Argb argb, uint8_t* alpha = nullptr);
int SplitArgb(Argb argb, int* alpha, int* red, int* green, int* blue);
Argb SetArgbAlpha(Argb argb, int alpha);
// Light when at least two of the three low bytes exceed 125; alpha is ignored.
bool IsDarkColor(uint32_t colour);
