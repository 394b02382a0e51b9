/*
 * Repacks colours between the two forms with shifts and masks, keeping no state.
 */
#include "engine/colour.h"

Argb ColorToArgb(COLORREF colour, int alpha)
{
    if (alpha == 255)
        alpha = 254;
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    // Red and blue change places: 0x0000FF with alpha 225 gives 0xE1FF0000.
    return (uint32_t(alpha) & 0xFF) << 24 | red << 16 | green << 8 | blue;
}

COLORREF ArgbToColorRef(Argb argb, uint8_t* alpha)
{
    if (alpha)
        *alpha = static_cast<uint8_t>(argb >> 24);
    const uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
    return red | green << 8 | blue << 16;
}

int SplitArgb(Argb argb, int* alpha, int* red, int* green, int* blue)
{
    const int a = (argb >> 24) & 0xFF;
    if (alpha)
        *alpha = a;
    if (red)
        *red = (argb >> 16) & 0xFF;
    if (green)
        *green = (argb >> 8) & 0xFF;
    if (blue)
        *blue = argb & 0xFF;
    return a;
}

Argb SetArgbAlpha(Argb argb, int alpha)
{
    // Masking keeps an alpha outside 0 to 255 from spilling: 256 becomes 0.
    return (argb & 0x00FFFFFF) | (uint32_t(alpha) & 0xFF) << 24;
}

bool IsDarkColor(uint32_t colour)
{
    // The three bytes count alike, so either colour form gives the same answer; 0xFFFF00 has two
    // bright bytes and is light.
    const int bright = ((colour & 0xFF) > 125) + (((colour >> 8) & 0xFF) > 125) + (((colour >> 16) & 0xFF) > 125);
    return bright < 2;
}
