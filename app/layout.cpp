#include "app/layout.h"

#include "app/program_globals.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"

namespace {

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

    // Half the frame, truncated toward zero; the popup clips the rest of the box.
    Write(AddressBarPopup_AddressEdit, UnitProperty::Width, w / 2);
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
