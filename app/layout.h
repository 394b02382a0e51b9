// The browser's window layout and the colour keying of the forms that lie on the
// main frame.
#pragma once

#include <windows.h>

// RGB(254, 0, 0): pixels of exactly this colour in a keyed form are not drawn, so the
// main frame shows through. Also the keyed forms' background colour.
constexpr COLORREF COLOUR_KEY = 254;

// Makes window layered with colour as its colour key; returns colour.
COLORREF MakeWindowColourKeyed(HWND window, COLORREF colour);
