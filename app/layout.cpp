#include "app/layout.h"

#include <vector>

#include "app/main_frame.h"
#include "app/program_globals.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"

namespace {

// The skin's pixels lie at the frame margin of the frame at its stored size.
constexpr int SKIN_ORIGIN = FRAME_MARGIN;
// Where a larger frame stretches the skin, in skin pixels: a column in the middle of the
// address field (the address bar's middle at its stored width, 250 + 384 / 2, less the
// origin) and a row in the middle of the page well (between the web view's top, 128, and
// the status line's, 546). Both run straight across the whole skin.
constexpr int SKIN_STRETCH_COLUMN = 250 + 384 / 2 - SKIN_ORIGIN;
constexpr int SKIN_STRETCH_ROW = (128 + 546) / 2 - SKIN_ORIGIN;

void KeyForm(UnitRef form)
{
    // The key first: the background written next is then already see-through.
    MakeWindowColourKeyed(UnitWindowHandle(form), COLOUR_KEY);
    WriteUnitProperty(form, UnitProperty::BackColour, static_cast<int>(COLOUR_KEY));
}

int Read(UnitRef unit, UnitProperty property)
{
    return ReadUnitNumber(unit, property);
}

void Write(UnitRef unit, UnitProperty property, int value)
{
    WriteUnitProperty(unit, property, value);
}

}  // namespace

COLORREF MakeWindowColourKeyed(HWND window, COLORREF colour)
{
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    // The alpha is not used with LWA_COLORKEY alone.
    SetLayeredWindowAttributes(window, colour, 0, LWA_COLORKEY);
    return colour;
}

void ClipBrowserFormToFrame()
{
    const HWND frame = UnitWindowHandle(MainFrameForm);
    RECT frameRect{};
    if (!frame || !GetWindowRect(frame, &frameRect))
        return;
    // The frame's region as the engine cuts it: inside the margin, rounded by the frame style.
    const int m = IsZoomed(frame) ? 0 : FRAME_MARGIN;
    const int w = frameRect.right - frameRect.left, h = frameRect.bottom - frameRect.top;
    std::vector<UnitRef> units = {BrowserForm_SeparatorLine, BrowserForm_TabStrip};
    units.insert(units.end(), TabWebViews.begin(), TabWebViews.end());
    for (UnitRef unit : units) {
        const HWND window = UnitWindowHandle(unit);
        RECT rect{};
        if (!window || !GetWindowRect(window, &rect))
            continue;
        // Each unit is clipped itself, in its own pixels: the form's colour key then shows
        // the desktop where the unit is cut off.
        const int left = frameRect.left - rect.left, top = frameRect.top - rect.top;
        HRGN wanted = CreateRoundRectRgn(left + m, top + m, left + w - m + 1, top + h - m + 1,
                                         MAIN_FRAME_FRAME_STYLE, MAIN_FRAME_FRAME_STYLE);
        if (!wanted)
            continue;
        // A new region repaints the unit: an unchanged one (the frame was only dragged) is
        // kept. The system hands a region back in pieces of its own; every region here is
        // the frame's rounded rectangle, so its box tells it apart.
        HRGN current = CreateRectRgn(0, 0, 0, 0);
        RECT had{}, wants{};
        const bool same = current && GetWindowRgn(window, current) != ERROR && GetRgnBox(current, &had) &&
            GetRgnBox(wanted, &wants) && EqualRect(&had, &wants);
        if (current)
            DeleteObject(current);
        // From a successful SetWindowRgn on, the window owns the region.
        if (same || !SetWindowRgn(window, wanted, TRUE))
            DeleteObject(wanted);
    }
}

void AddressBarPopup_Window_Created()
{
    KeyForm(AddressBarPopup);
}

void StatusTextPopup_Window_Created()
{
    KeyForm(StatusTextPopup);
}

void MainFrameForm_Window_Moved()
{
    const int x = Read(MainFrameForm, UnitProperty::Left);
    const int y = Read(MainFrameForm, UnitProperty::Top);
    const int w = Read(MainFrameForm, UnitProperty::Width);
    const int h = Read(MainFrameForm, UnitProperty::Height);

    Write(BrowserForm, UnitProperty::Left, x + 3);
    Write(BrowserForm, UnitProperty::Top, y + 80);
    Write(BrowserForm, UnitProperty::Width, w - 1);
    Write(BrowserForm, UnitProperty::Height, h - 80);

    Write(AddressBarPopup, UnitProperty::Top, y + 30);
    Write(AddressBarPopup, UnitProperty::Left, x + 250);
    Write(AddressBarPopup, UnitProperty::Width, w - 400);

    Write(StatusTextPopup, UnitProperty::Left, x + 1);
    Write(StatusTextPopup, UnitProperty::Top, y + h - 20);

    // The popup's right edge as it really lies, read back after the writes above.
    const int addressRight = Read(AddressBarPopup, UnitProperty::Left) + Read(AddressBarPopup, UnitProperty::Width) - x;
    // Moving a button that was never created does nothing: during the created handler
    // the toolbar does not exist yet, and the moved event after it places the buttons.
    ToolbarButton(GO_BUTTON).Move(addressRight + 31);
    ToolbarButton(BLACKLIST_BUTTON).Move(addressRight);
    ToolbarButton(ABOUT_BUTTON).Move(w - 80);

    // Half the frame, truncated toward zero; the popup clips the rest of the box. On a
    // frame wider than 800 half of it ends inside the popup, which would leave the box's
    // own right border in the middle of the address field: there the box reaches past the
    // popup's right edge by as much as at the stored size (392 in 384).
    const int addressWidth = Read(AddressBarPopup, UnitProperty::Width);
    const int editWidth = w / 2 >= addressWidth ? w / 2 : addressWidth + 8;
    Write(AddressBarPopup_AddressEdit, UnitProperty::Width, editWidth);

    ClipBrowserFormToFrame();
}

void BrowserForm_Window_Resized()
{
    const int width = Read(BrowserForm, UnitProperty::Width);
    const int height = Read(BrowserForm, UnitProperty::Height);

    Write(BrowserForm_SeparatorLine, UnitProperty::Width, width + 10);
    Write(BrowserForm_TabStrip, UnitProperty::Width, width - 8);
    Write(BrowserForm_TabStrip, UnitProperty::Height, height - Read(BrowserForm_WebView, UnitProperty::Top) - 22);
    Write(BrowserForm_WebView, UnitProperty::Width, width - 8);
    Write(BrowserForm_WebView, UnitProperty::Height, height - Read(BrowserForm_WebView, UnitProperty::Top) - 22);

    // The other tabs' views take the first view's size; each keeps its own place.
    for (size_t i = 1; i < TabWebViews.size(); ++i) {
        Write(TabWebViews[i], UnitProperty::Width, Read(BrowserForm_WebView, UnitProperty::Width));
        Write(TabWebViews[i], UnitProperty::Height, Read(BrowserForm_WebView, UnitProperty::Height));
    }
}

void FitSkinToFrame(HWND hwnd, GpGraphics* graphics, HDC dc, int width, int height)
{
    const bool zoomed = IsZoomed(hwnd) != FALSE;
    if ((!zoomed && width == STORED_FRAME_WIDTH && height == STORED_FRAME_HEIGHT) || width < STORED_FRAME_WIDTH ||
        height < STORED_FRAME_HEIGHT)
        return;
    GpImage* skin = SkinnedWindow(1).SkinImageHandle();
    if (!skin || !graphics || !dc)
        return;
    UINT skinWidth = 0, skinHeight = 0;
    GdipGetImageWidth(skin, &skinWidth);
    GdipGetImageHeight(skin, &skinHeight);
    const int W = int(skinWidth), H = int(skinHeight);
    const int column = SKIN_STRETCH_COLUMN, row = SKIN_STRETCH_ROW;
    if (W <= column + 1 || H <= row + 1)
        return;
    // The glue moves the address bar's right end and the status line by the frame's growth:
    // the skin's columns right of the stretch column and its rows below the stretch row
    // move as far, and the stretch column and row fill the gap.
    const int growX = width - STORED_FRAME_WIDTH, growY = height - STORED_FRAME_HEIGHT;
    const int o = SKIN_ORIGIN;
    struct Quarter {
        int sourceX, sourceY, sourceWidth, sourceHeight, x, y;
    } quarters[] = {
        {0, 0, column + 1, row + 1, o, o},
        {column + 1, 0, W - column - 1, row + 1, o + column + 1 + growX, o},
        {0, row + 1, column + 1, H - row - 1, o, o + row + 1 + growY},
        {column + 1, row + 1, W - column - 1, H - row - 1, o + column + 1 + growX, o + row + 1 + growY},
    };
    // The quarters at their natural size, pixel for pixel; the gaps are copies of the
    // stretch column and row, made by GDI, which repeats whole pixels.
    for (const Quarter& q : quarters)
        GdipDrawImageRectRect(graphics, skin, float(q.x), float(q.y), float(q.sourceWidth), float(q.sourceHeight),
                              float(q.sourceX), float(q.sourceY), float(q.sourceWidth), float(q.sourceHeight), UnitPixel,
                              nullptr, nullptr, nullptr);
    GdipFlush(graphics, FlushIntentionSync);
    GdiFlush();
    if (growX > 0)
        StretchBlt(dc, o + column + 1, 0, growX, height, dc, o + column, 0, 1, height, SRCCOPY);
    if (growY > 0)
        StretchBlt(dc, 0, o + row + 1, width, growY, dc, 0, o + row, width, 1, SRCCOPY);
    // Maximised, the margin shows: the skin's first column and row run on into it.
    StretchBlt(dc, 0, o, o, height - o, dc, o, o, 1, height - o, SRCCOPY);
    StretchBlt(dc, 0, 0, width, o, dc, 0, o, width, 1, SRCCOPY);
    GdiFlush();
}
