// The procedure every control unit is subclassed with: the mouse, focus and key events
// raised after the control has handled the message, and the hyperlink's own behaviour.
#include <algorithm>

#include "platform/exception_barrier.h"
#include "platform/form_internal.h"
#include "platform/shell_open.h"

namespace runtime {

// The one table from window to unit, created on first use. HandleSubclassedUnitMessage looks each
// window up here, so an entry must not outlast its window or its unit.
WindowBindings<Unit>& UnitWindows()
{
    static WindowBindings<Unit> units;
    return units;
}

// Needs unit.window to be set. It records the unit twice, as a window property and in the table;
// for subclassed controls WM_NCDESTROY removes both.
void BindUnitWindow(Unit& unit)
{
    SetPropA(unit.window, UNIT_PROPERTY, &unit);
    UnitWindows().Bind(unit.window, &unit);
}

void KeepEditTextInSight(Unit& unit)
{
    if (unit.kind != UnitKind::EditBox || !unit.window || !unit.container || unit.data->multiLine)
        return;
    RECT client = {}, shown = {};
    GetClientRect(unit.window, &client);
    GetClientRect(unit.container, &shown);
    MapWindowPoints(unit.container, unit.window, reinterpret_cast<POINT*>(&shown), 2);
    LONG hidden = std::max(0L, client.right - shown.right);
    DWORD margins = static_cast<DWORD>(SendMessageA(unit.window, EM_GETMARGINS, 0, 0));
    // As far from the edge that shows as the text starts from the left one.
    int wanted = static_cast<int>(hidden) + LOWORD(margins);
    if (HIWORD(margins) == wanted)
        return;
    SendMessageA(unit.window, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, wanted));
    SendMessageA(unit.window, EM_SCROLLCARET, 0, 0);
}

namespace {

// Adds up the keys held down: Shift 1, Ctrl 2, Alt 4, so Shift with Ctrl gives 3. GetKeyState is
// negative while a key is down, as of the message being handled.
int Modifiers()
{
    int flags = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= 1;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= 2;
    if (GetKeyState(VK_MENU) < 0)
        flags |= 4;
    return flags;
}

// The casts to short keep the sign, since a position left of or above the control is negative
// during mouse capture: 0xFFFB becomes -5, not 65531.
EventArgs MouseArgs(WPARAM wParam, LPARAM lParam)
{
    return EventArgs{
        {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), static_cast<int>(wParam)}};
}

LRESULT HandleSubclassedUnitMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Unit* unit = UnitWindows().Find(hwnd);
    if (!unit)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    WNDPROC base = unit->baseProc;

    switch (message) {
    case WM_LBUTTONDOWN:
        if (unit->kind == UnitKind::HyperLinker) {
            // The application's handler first; then the link does what links do.
            RaiseUnitEvent(*unit, UNIT_EVENT_LEFT_DOWN, MouseArgs(wParam, lParam));
            if (IsWindow(hwnd) && UnitWindows().Find(hwnd) == unit) {
                OpenUrlInShell(unit->data->target);
                unit->linkVisited = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (unit->kind == UnitKind::HyperLinker && !unit->linkHover) {
            unit->linkHover = true;
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        if (unit->kind == UnitKind::HyperLinker) {
            unit->linkHover = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_ERASEBKGND:
        if (unit->kind == UnitKind::GroupBox)
            return 1;
        break;
    case WM_PAINT:
        if (unit->kind == UnitKind::GroupBox) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            PaintGroupBox(*unit, dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        break;
    case WM_NCDESTROY: {
        RemovePropA(hwnd, UNIT_PROPERTY);
        UnitWindows().Unbind(hwnd);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        if (unit->window == hwnd)
            unit->window = nullptr;
        return CallWindowProcA(base, hwnd, message, wParam, lParam);
    }
    default:
        break;
    }

    // The control handles the message first, so a handler sees its new state (the caret
    // placed by the click, the text after the key).
    LRESULT result = CallWindowProcA(base, hwnd, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        RaiseUnitEvent(*unit, UNIT_EVENT_LEFT_DOWN, MouseArgs(wParam, lParam));
        break;
    case WM_LBUTTONUP:
        RaiseUnitEvent(*unit, UNIT_EVENT_LEFT_UP, MouseArgs(wParam, lParam));
        break;
    case WM_LBUTTONDBLCLK:
        RaiseUnitEvent(*unit, UNIT_EVENT_DOUBLE_CLICK, MouseArgs(wParam, lParam));
        break;
    case WM_KILLFOCUS:
        RaiseUnitEvent(*unit, UNIT_EVENT_FOCUS_LOST);
        break;
    case WM_KEYUP:
        RaiseUnitEvent(*unit, UNIT_EVENT_KEY_UP, EventArgs{{static_cast<int>(wParam), Modifiers()}});
        break;
    case WM_WINDOWPOSCHANGED:
        KeepEditTextInSight(*unit);
        break;
    case WM_SETTEXT:
        if (unit->kind == UnitKind::TransLabel || unit->kind == UnitKind::HyperLinker)
            InvalidateSeeThroughAbove(*unit);
        else if (unit->kind == UnitKind::GroupBox)
            InvalidateRect(hwnd, nullptr, FALSE);
        break;
    default:
        break;
    }
    return result;
}

LRESULT CALLBACK UnitWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("UnitWindowProc", message,
                                        [&] { return HandleSubclassedUnitMessage(hwnd, message, wParam, lParam); });
}

}  // namespace

void SubclassUnit(Unit& unit)
{
    // Binding comes first so that the new procedure finds the unit from its first message. The
    // procedure it replaces is kept in baseProc, which handles the messages passed on and is
    // restored at WM_NCDESTROY.
    BindUnitWindow(unit);
    unit.baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(unit.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UnitWindowProc)));
}

}  // namespace runtime
