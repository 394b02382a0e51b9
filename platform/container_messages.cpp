// The messages a container (a form or a DrawPanel) gets on behalf of its units: commands
// and menu choices, control colours, owner drawing, cursors and Timer ticks.
#include "platform/form_internal.h"

namespace runtime {

namespace {

// Null means the unit has no cursor of its own, and WM_SETCURSOR is then left unhandled.
LPCSTR CursorOf(const Unit& unit)
{
    if (unit.kind == UnitKind::HyperLinker)
        return IDC_HAND;
    switch (unit.data->cursor) {
    case UnitCursor::SizeWE:
        return IDC_SIZEWE;
    case UnitCursor::SizeNS:
        return IDC_SIZENS;
    case UnitCursor::Hand:
        return IDC_HAND;
    default:
        return nullptr;
    }
}

}  // namespace

// Picks the brush behind a control: the panel's own when it has one, otherwise the form's. The
// unit or form keeps ownership, so the caller must not delete it.
HBRUSH ContainerBrush(Form& form, HWND container, HWND control, HDC hdc)
{
    if (container && container != form.window) {
        Unit* panel = form.FindUnitByWindow(container);
        if (panel && panel->backBrush)
            return static_cast<HBRUSH>(panel->backBrush.get());
    }
    // The form's brush may be its tiled picture: line the tiles up with the form's own.
    POINT origin = {0, 0};
    MapWindowPoints(control, form.window, &origin, 1);
    // A control at (30, 20) in the form gets brush origin (-30, -20), which puts the tile corner
    // at the form's client corner.
    SetBrushOrgEx(hdc, -origin.x, -origin.y, nullptr);
    return static_cast<HBRUSH>(form.backBrush.get());
}

// True means the message is dealt with and result is the value to return. False leaves result
// unset by this function, and the caller goes on with its own handling.
bool HandleUnitMessage(Form& form, HWND container, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND: {
        if (lParam == 0) {
            UINT id = LOWORD(wParam);
            // The high word is 0 for a menu choice and 1 for an accelerator, so accelerators are
            // refused here. Checking the lower bound first keeps the subtraction below from
            // wrapping around.
            if (HIWORD(wParam) != 0 || id < MENU_ITEM_ID_BASE)
                return false;
            Unit* item = form.FindUnit(id - MENU_ITEM_ID_BASE);
            if (!item || item->kind != UnitKind::MenuItem)
                return false;
            RaiseUnitEvent(*item, UNIT_EVENT_CLICKED);
            result = 0;
            return true;
        }
        Unit* unit = form.FindUnitByWindow(reinterpret_cast<HWND>(lParam));
        if (!unit)
            return false;
        if (HIWORD(wParam) == BN_CLICKED &&
            (unit->kind == UnitKind::Button || unit->kind == UnitKind::CheckBox || unit->kind == UnitKind::RadioBox ||
             unit->kind == UnitKind::PicBtn))
            RaiseUnitEvent(*unit, UNIT_EVENT_CLICKED);
        // Other notifications from a known unit are also consumed, without raising an event.
        result = 0;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        Unit* unit = form.FindUnitByWindow(reinterpret_cast<HWND>(lParam));
        // Read-only and disabled edit controls send WM_CTLCOLORSTATIC too; they keep their default
        // colours, as push buttons do.
        if (!unit || unit->kind == UnitKind::EditBox || unit->kind == UnitKind::Button)
            return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, unit->hasTextColour ? unit->textColour : GetSysColor(COLOR_WINDOWTEXT));
        // Without this the text would be drawn on a solid box of the background colour, hiding the
        // brush returned below.
        SetBkMode(dc, TRANSPARENT);
        result = reinterpret_cast<LRESULT>(ContainerBrush(form, container, unit->window, dc));
        return true;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        Unit* unit = item ? form.FindUnitByWindow(item->hwndItem) : nullptr;
        if (!unit)
            return false;
        DrawOwnerDrawn(*unit, *item);
        result = TRUE;
        return true;
    }
    case WM_SETCURSOR: {
        Unit* unit = form.FindUnitByWindow(reinterpret_cast<HWND>(wParam));
        LPCSTR cursor = unit ? CursorOf(*unit) : nullptr;
        // Borders and scroll bars are left to default handling, which shows sizing arrows there.
        if (!cursor || LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(LoadCursor(nullptr, cursor));
        // TRUE stops further processing, which could replace the cursor just set.
        result = TRUE;
        return true;
    }
    case WM_TIMER: {
        // Ticks count only on the form's own window, and the range check keeps foreign timer ids
        // from being taken for unit ids.
        if (wParam < TIMER_ID_BASE || wParam > TIMER_ID_BASE + 0xFFFF || container != form.window)
            return false;
        Unit* unit = form.FindUnit(static_cast<uint32_t>(wParam - TIMER_ID_BASE));
        if (!unit || unit->kind != UnitKind::Timer)
            return false;
        RaiseUnitEvent(*unit, UNIT_EVENT_TIMER_TICK);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace runtime
