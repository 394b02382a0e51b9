// The browser's window layout and the colour keying of the forms that lie on the
// main frame.
#pragma once

#include <windows.h>

#include "platform/gdiplus_api.h"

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
// The browser form shows only over the main frame: its rule, tab strip and views reach past
// the frame's visible edge (the rule is the form's width + 10, the views start one column
// left of the frame's margin), and what lies there would stand on the desktop, or alone
// beside the frame's close animation. Each of them is clipped to the frame's region. Called
// by the glue, when the frame changes size and when a tab's view is made.
void ClipBrowserFormToFrame();
// Sizes the tab strip and every tab's web view to the browser form.
void BrowserForm_Window_Resized();

// The main frame's size as it is stored; the skin is drawn for it.
constexpr int STORED_FRAME_WIDTH = 784;
constexpr int STORED_FRAME_HEIGHT = 566;

// The main frame's paint hook: on a frame larger than its stored size (maximised) it lays
// the skin out anew, so that the address field surrounds the address bar as it is glued,
// the page well reaches down to the status line, and no column or row of the skin ends
// inside the frame. At the stored size it draws nothing.
void FitSkinToFrame(HWND hwnd, Gdiplus::GpGraphics* graphics, HDC dc, int width, int height);
