// The properties of forms (position, size, caption, colour, state) and the public
// property read and write, which go to the form or to one of its units.
#include <algorithm>

#include "platform/runtime_state.h"
#include "platform/window_text.h"

using namespace runtime;

namespace {

bool FormProperty(Form& form, UnitProperty property, PropertyValue& value)
{
    HWND hwnd = form.window;
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    switch (property) {
    case UnitProperty::Left:
        value = static_cast<int>(rect.left);
        return true;
    case UnitProperty::Top:
        value = static_cast<int>(rect.top);
        return true;
    case UnitProperty::Width:
        value = static_cast<int>(rect.right - rect.left);
        return true;
    case UnitProperty::Height:
        value = static_cast<int>(rect.bottom - rect.top);
        return true;
    case UnitProperty::Visible:
        value = IsWindowVisible(hwnd) != FALSE;
        return true;
    case UnitProperty::Enabled:
        value = IsWindowEnabled(hwnd) != FALSE;
        return true;
    case UnitProperty::BackColour:
        value = form.backColour;
        return true;
    case UnitProperty::WindowState:
        value = IsIconic(hwnd) ? 2 : IsZoomed(hwnd) ? 3 : 1;
        return true;
    case UnitProperty::Caption:
        value = ReadWindowText(hwnd);
        return true;
    default:
        return false;
    }
}

bool WriteFormProperty(Form& form, UnitProperty property, const PropertyValue& value)
{
    HWND hwnd = form.window;
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    switch (property) {
    case UnitProperty::Left:
        x = value.Number();
        break;
    case UnitProperty::Top:
        y = value.Number();
        break;
    case UnitProperty::Width:
        w = value.Number();
        break;
    case UnitProperty::Height:
        h = value.Number();
        break;
    case UnitProperty::Visible:
        ShowWindow(hwnd, value.Number() ? SW_SHOW : SW_HIDE);
        return true;
    case UnitProperty::Enabled:
        EnableWindow(hwnd, value.Number() != 0);
        return true;
    case UnitProperty::Caption:
        return SetWindowTextA(hwnd, value.AsText().c_str()) != FALSE;
    case UnitProperty::BackColour:
        form.backColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        ApplyBackground(form);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return true;
    case UnitProperty::WindowState: {
        int state = value.Number();
        if (form.showWithOwner && !IsWindowVisible(hwnd) && state != 2) {
            // Still waiting for its owner: the state is taken without showing the form.
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            SetWindowLongA(hwnd, GWL_STYLE, state == 3 ? style | WS_MAXIMIZE : style & ~WS_MAXIMIZE);
            return true;
        }
        ShowWindow(hwnd, state == 2 ? SW_SHOWMINIMIZED : state == 3 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        return true;
    }
    default:
        return false;
    }
    // A form given a place of its own is no longer maximised: Wine's X11 driver keeps a
    // maximised window's size for the window manager to decide, so the form would show at
    // its old size, or be spread over the whole screen, instead of where it was put.
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    if (style & WS_MAXIMIZE)
        SetWindowLongA(hwnd, GWL_STYLE, style & ~WS_MAXIMIZE);
    return SetWindowPos(hwnd, nullptr, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

}  // namespace

PropertyValue ReadUnitProperty(UnitRef ref, UnitProperty property)
{
    Form* form = RequireForm(ref);
    PropertyValue value;
    if (ref.unitId == 0) {
        FormProperty(*form, property, value);
        return value;
    }
    Unit* unit = form->FindUnit(ref.unitId);
    return unit ? ReadProperty(*unit, property) : value;
}

bool WriteUnitProperty(UnitRef ref, UnitProperty property, const PropertyValue& value)
{
    Form* form = RequireForm(ref);
    if (ref.unitId == 0)
        return WriteFormProperty(*form, property, value);
    Unit* unit = form->FindUnit(ref.unitId);
    return unit ? WriteProperty(*unit, property, value) : false;
}
