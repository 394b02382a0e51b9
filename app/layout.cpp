#include "app/layout.h"

COLORREF MakeWindowColourKeyed(HWND window, COLORREF colour)
{
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    // The alpha is not used with LWA_COLORKEY alone.
    SetLayeredWindowAttributes(window, colour, 0, LWA_COLORKEY);
    return colour;
}
