// The properties of units: geometry in container pixels, visibility, texts, colours,
// check state, edit selections and Timer intervals; web views and tab strips first
// answer what is theirs.
#include <algorithm>

#include "platform/form_internal.h"
#include "platform/window_text.h"

namespace runtime {

namespace {

// Timers, menus and menu items have no window of their own, so the window properties do not apply
// to them.
bool IsWindowedKind(UnitKind kind)
{
    return kind != UnitKind::Timer && kind != UnitKind::Menu && kind != UnitKind::MenuItem;
}

}  // namespace

// Gives the unit's rectangle in its container's client pixels, the same coordinates SetUnitRect
// takes; all zeros when there is no window.
RECT UnitRect(const Unit& unit)
{
    RECT rect = {};
    if (!unit.window)
        return rect;
    GetWindowRect(unit.window, &rect);
    // The rectangle is converted as two points. With the container's client origin at screen (280,
    // 150), a window at (300, 200) comes out at left 20, top 50.
    MapWindowPoints(HWND_DESKTOP, unit.container, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SetUnitRect(Unit& unit, const RECT& rect)
{
    RECT r = rect;
    // An inverted rectangle shrinks to nothing instead of flipping: left 50 with right 30 becomes
    // right 50, width 0. Writing a negative Width or Height ends up here.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    // Web views and tab strips lay themselves out, so they are served before the test for a
    // window.
    if (unit.webView) {
        unit.webView->SetBounds(r);
        return true;
    }
    if (unit.tabStrip) {
        unit.tabStrip->SetBounds(r);
        return true;
    }
    if (!unit.window)
        return false;
    return SetWindowPos(unit.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

// An empty PropertyValue means the property does not apply to this unit. Viewers and page controls
// are asked first; only when they leave handled false does the general code below answer.
PropertyValue ReadProperty(Unit& unit, UnitProperty property)
{
    bool handled = false;
    if (unit.kind == UnitKind::HtmlViewer) {
        PropertyValue value = ReadHtmlViewerProperty(unit, property, handled);
        if (handled)
            return value;
    }
    if (unit.kind == UnitKind::PageControl) {
        PropertyValue value = ReadPageControlProperty(unit, property, handled);
        if (handled)
            return value;
    }
    if (unit.kind == UnitKind::Timer)
        return property == UnitProperty::Interval ? PropertyValue(unit.interval) : PropertyValue();
    if (!IsWindowedKind(unit.kind) || !unit.window)
        return PropertyValue();

    RECT rect = UnitRect(unit);
    LONG style = GetWindowLongA(unit.window, GWL_STYLE);
    switch (property) {
    case UnitProperty::Left:
        return static_cast<int>(rect.left);
    case UnitProperty::Top:
        return static_cast<int>(rect.top);
    case UnitProperty::Width:
        return static_cast<int>(rect.right - rect.left);
    case UnitProperty::Height:
        return static_cast<int>(rect.bottom - rect.top);
    case UnitProperty::Visible:
        // Reads the unit's own style bit, not whether it can be seen: a unit on a hidden form
        // still counts as visible. IsWindowVisible would take the parents into account.
        return (style & WS_VISIBLE) != 0;
    case UnitProperty::Enabled:
        return (style & WS_DISABLED) == 0;
    case UnitProperty::Caption:
    case UnitProperty::Content:
        if (unit.kind == UnitKind::DrawPanel || unit.kind == UnitKind::PicBox || unit.kind == UnitKind::PicBtn)
            break;
        return ReadWindowText(unit.window);
    case UnitProperty::TextColour:
        // Until a colour has been stored or written, the system's window text colour is reported.
        return static_cast<int>(unit.hasTextColour ? unit.textColour : GetSysColor(COLOR_WINDOWTEXT));
    case UnitProperty::BackColour:
        if (unit.kind == UnitKind::DrawPanel)
            return static_cast<int>(unit.backColour);
        break;
    case UnitProperty::Checked:
        if (unit.kind == UnitKind::CheckBox || unit.kind == UnitKind::RadioBox)
            return SendMessageA(unit.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
        break;
    case UnitProperty::SelectionStart:
    case UnitProperty::SelectionLength: {
        if (unit.kind != UnitKind::EditBox)
            break;
        DWORD start = 0, end = 0;
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each. A selection from 3 to 8 reads as start 3, length 5.
        SendMessageA(unit.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return property == UnitProperty::SelectionStart ? static_cast<int>(start) : static_cast<int>(end - start);
    }
    default:
        break;
    }
    return PropertyValue();
}

// Returns false for a property the unit's kind lacks or cannot change. As in ReadProperty, viewers
// and page controls get the first say.
bool WriteProperty(Unit& unit, UnitProperty property, const PropertyValue& value)
{
    bool handled = false;
    if (unit.kind == UnitKind::HtmlViewer) {
        bool done = WriteHtmlViewerProperty(unit, property, value, handled);
        if (handled)
            return done;
    }
    if (unit.kind == UnitKind::PageControl) {
        bool done = WritePageControlProperty(unit, property, value, handled);
        if (handled)
            return done;
    }
    if (unit.kind == UnitKind::Timer) {
        if (property != UnitProperty::Interval)
            return false;
        HWND owner = unit.form->window;
        // The running timer is killed first, so writing 0 or a negative number simply stops it. A
        // positive interval starts it again under the same id, with the full period ahead.
        KillTimer(owner, TIMER_ID_BASE + unit.id);
        unit.interval = std::max(value.Number(), 0);
        if (unit.interval > 0)
            SetTimer(owner, TIMER_ID_BASE + unit.id, static_cast<UINT>(unit.interval), nullptr);
        return true;
    }
    if (!IsWindowedKind(unit.kind) || !unit.window)
        return false;

    RECT rect = UnitRect(unit);
    switch (property) {
    case UnitProperty::Left:
        // Both edges move by the same amount, which keeps the width: 20 to 120 with a new Left of
        // 50 shifts by 30 and becomes 50 to 150.
        OffsetRect(&rect, value.Number() - rect.left, 0);
        return SetUnitRect(unit, rect);
    case UnitProperty::Top:
        OffsetRect(&rect, 0, value.Number() - rect.top);
        return SetUnitRect(unit, rect);
    case UnitProperty::Width:
        // The left edge stays and the right one moves; Height does the same with top and bottom.
        rect.right = rect.left + value.Number();
        return SetUnitRect(unit, rect);
    case UnitProperty::Height:
        rect.bottom = rect.top + value.Number();
        return SetUnitRect(unit, rect);
    case UnitProperty::Visible:
        // SW_SHOWNA shows the window without activating it, so making a unit visible does not take
        // the activation from another window.
        ShowWindow(unit.window, value.Number() ? SW_SHOWNA : SW_HIDE);
        return true;
    case UnitProperty::Enabled:
        EnableWindow(unit.window, value.Number() != 0);
        return true;
    case UnitProperty::Caption:
    case UnitProperty::Content: {
        if (unit.kind == UnitKind::DrawPanel || unit.kind == UnitKind::PicBox || unit.kind == UnitKind::PicBtn)
            return false;
        bool done = SetWindowTextA(unit.window, value.AsText().c_str()) != FALSE;
        // A see-through label leaves the old text behind unless what lies under it is
        // painted again.
        if (unit.kind == UnitKind::TransLabel || unit.kind == UnitKind::HyperLinker || unit.kind == UnitKind::Label)
            InvalidateRect(unit.window, nullptr, TRUE);
        return done;
    }
    case UnitProperty::TextColour:
        // Only the three colour bytes are kept; the top byte, which in a COLORREF can mark other
        // kinds of value, is cleared. Thus -1 becomes 0xFFFFFF, white.
        unit.textColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        unit.hasTextColour = true;
        InvalidateRect(unit.window, nullptr, TRUE);
        return true;
    case UnitProperty::BackColour:
        if (unit.kind != UnitKind::DrawPanel)
            return false;
        unit.backColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        // The new brush is in place before the redraw is asked for, and reset releases the old
        // one. RDW_ERASE repaints the background, and RDW_ALLCHILDREN includes the controls
        // standing in the panel.
        unit.backBrush.reset(CreateSolidBrush(unit.backColour));
        RedrawWindow(unit.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return true;
    case UnitProperty::Checked:
        if (unit.kind != UnitKind::CheckBox && unit.kind != UnitKind::RadioBox)
            return false;
        SendMessageA(unit.window, BM_SETCHECK, value.Number() ? BST_CHECKED : BST_UNCHECKED, 0);
        return true;
    case UnitProperty::SelectionStart:
    case UnitProperty::SelectionLength: {
        if (unit.kind != UnitKind::EditBox)
            return false;
        DWORD start = 0, end = 0;
        // The present selection is read first because each of the two properties is written alone
        // and the other may have to be carried over.
        SendMessageA(unit.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        int length = GetWindowTextLengthA(unit.window);
        int selStart = static_cast<int>(start), selLength = static_cast<int>(end - start);
        // Writing the start drops the selection to a bare caret, so a caller who wants a range
        // sets the start first and the length afterwards.
        if (property == UnitProperty::SelectionStart) {
            selStart = std::clamp(value.Number(), 0, length);
            selLength = 0;
        } else {
            // In a text of 10 with the caret at 7, a length of 5 gives a start of min(7, 5) = 5,
            // selecting 5 to 10; a length of 2 keeps the start at 7.
            selLength = std::clamp(value.Number(), 0, length);
            // A selection that does not fit behind its start moves its start back, so
            // asking for the text's length selects the whole text wherever the caret was.
            selStart = std::min(selStart, length - selLength);
        }
        SendMessageA(unit.window, EM_SETSEL, static_cast<WPARAM>(selStart), static_cast<LPARAM>(selStart + selLength));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace runtime
