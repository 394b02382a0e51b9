// The browser's window layout and the colour keying of the forms that lie on the
// main frame.
#pragma once

#include <windows.h>

// RGB(254, 0, 0): pixels of exactly this colour in a keyed form are not drawn, so the
// main frame shows through. Also the keyed forms' background colour.
constexpr COLORREF COLOUR_KEY = 254;

// Makes window layered with colour as its colour key; returns colour.
COLORREF MakeWindowColourKeyed(HWND window, COLORREF colour);

void AddressBarPopup_Window_Created();
void StatusTextPopup_Window_Created();
// Glues the browser form, the two popups and the Go, Blacklist and About buttons to the
// main frame. Buttons that do not exist yet are left alone.
void MainFrameForm_Window_Moved();
// Sizes the tab strip and every tab's web view to the browser form.
void BrowserForm_Window_Resized();
