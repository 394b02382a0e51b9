// The units of a form on their Win32 controls: creation from the stored settings, the
// messages through which they raise their events, drawing of the owner-drawn ones, and
// their properties.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/exception_barrier.h"
#include "platform/form_internal.h"
#include "platform/shell_open.h"
#include "platform/window_class.h"
#include "platform/window_text.h"

namespace runtime {

namespace {

// Name of the window property that leads from a control's handle back to its Unit. It holds a
// plain pointer that owns nothing, and the window procedures take it off at WM_NCDESTROY.
const char* const UNIT_PROPERTY = "kestow_unit";
const char* const PANEL_CLASS_NAME = "KestowDrawPanel";
// Timer ids of Timer units on their form's window; well away from the small ids and the
// MAKELONG(window, element) ids the skin engine sets on the same window.
const UINT_PTR TIMER_ID_BASE = 0x4B570000;
// A menu command id is this base plus the item's unit id, so item 5 becomes 0xA005. WM_COMMAND
// carries the id in 16 bits, which leaves room for unit ids up to 0x5FFF.
const UINT MENU_ITEM_ID_BASE = 0xA000;

// Packs the held keys into a bit mask: 1 for Shift, 2 for Control, 4 for Alt, so Control with
// Shift gives 3. GetKeyState sets the top bit of its short while a key is down, which makes the
// value negative.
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

// Gives the handler x, y and the raw key flags. The casts to short keep the sign, since a captured
// mouse can be left of or above the control: a low word of 0xFFFB arrives as -5, not 65531.
EventArgs MouseArgs(WPARAM wParam, LPARAM lParam)
{
    return EventArgs{
        {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), static_cast<int>(wParam)}};
}

HFONT UnitFont(const Unit& unit)
{
    return unit.font ? static_cast<HFONT>(unit.font.get()) : DefaultFont();
}

// Runs for the controls that Subclass hooked. Links take their click over completely; other
// messages go to the control's own procedure first, and only then is the matching unit event
// raised.
LRESULT HandleSubclassedUnitMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* unit = static_cast<Unit*>(GetPropA(hwnd, UNIT_PROPERTY));
    if (!unit)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // Copied to a local so that the base procedure can still be called in WM_NCDESTROY after the
    // hook has been taken off.
    WNDPROC base = unit->baseProc;

    switch (message) {
    case WM_LBUTTONDOWN:
        if (unit->kind == UnitKind::HyperLinker) {
            // The application's handler first; then the link does what links do.
            RaiseUnitEvent(*unit, UNIT_EVENT_LEFT_DOWN, MouseArgs(wParam, lParam));
            // The handler may have destroyed the control or its link to this unit. Both are
            // checked again before the unit is used, and the link is not opened if either is gone.
            if (IsWindow(hwnd) && GetPropA(hwnd, UNIT_PROPERTY) == unit) {
                OpenUrlInShell(unit->data->target);
                unit->linkVisited = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // Returning here keeps the static control from seeing the click and keeps the second
            // switch below from raising the same event twice.
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        // The hover flag limits this to the first move after the mouse enters. A tracking request
        // is used up by one WM_MOUSELEAVE, so clearing the flag there makes the next entry ask
        // again.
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
    // The last message a window gets. The property and the hook come off first, the unit forgets
    // the handle so that later property calls see no window, and the control's own procedure then
    // finishes its clean-up.
    case WM_NCDESTROY: {
        RemovePropA(hwnd, UNIT_PROPERTY);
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
        // The handler receives the virtual key code followed by the mask from Modifiers, taken as
        // the key state stands when the event is raised.
        RaiseUnitEvent(*unit, UNIT_EVENT_KEY_UP, EventArgs{{static_cast<int>(wParam), Modifiers()}});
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

// The property goes on before the procedure is swapped, because UnitWindowProc finds the unit, and
// through it the control's own procedure, by that property alone. The unit must stay at the same
// address while the window lives.
void Subclass(Unit& unit)
{
    SetPropA(unit.window, UNIT_PROPERTY, &unit);
    unit.baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(unit.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UnitWindowProc)));
}

// Makes a panel act for its children as the form does for its own: their commands, colour requests
// and drawing arrive here and are passed to HandleUnitMessage. Messages sent while the panel is
// still being created find no property yet and get the default treatment.
LRESULT HandlePanelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* unit = static_cast<Unit*>(GetPropA(hwnd, UNIT_PROPERTY));
    if (unit && unit->form) {
        LRESULT result = 0;
        // Timer units tick on the form's window, so a WM_TIMER reaching a panel is left to the
        // default procedure.
        if (message != WM_TIMER && HandleUnitMessage(*unit->form, hwnd, message, wParam, lParam, result))
            return result;
        if (message == WM_ERASEBKGND) {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(unit->backBrush.get()));
            // A nonzero answer tells Windows that the background is already painted.
            return 1;
        }
        if (message == WM_NCDESTROY) {
            RemovePropA(hwnd, UNIT_PROPERTY);
            if (unit->window == hwnd)
                unit->window = nullptr;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK PanelWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("PanelWindowProc", message,
                                        [&] { return HandlePanelMessage(hwnd, message, wParam, lParam); });
}

bool RegisterPanelClass()
{
    static bool registered = false;
    if (registered)
        return true;
    WindowClassSpec spec;
    spec.name = PANEL_CLASS_NAME;
    // Without CS_DBLCLKS the window would receive a second WM_LBUTTONDOWN in place of
    // WM_LBUTTONDBLCLK.
    spec.style = CS_DBLCLKS;
    spec.procedure = PanelWindowProc;
    // Only success is remembered. After a failure the next panel to be created tries the
    // registration again.
    registered = EnsureWindowClass(spec);
    return registered;
}

// Draws the control's current window text rather than the stored caption, so a caption changed at
// run time shows at the next paint.
void DrawLabelText(Unit& unit, HDC dc, RECT rect, COLORREF colour)
{
    const UnitData& data = *unit.data;
    Text text = ReadWindowText(unit.window);
    ScopedSelect font(dc, UnitFont(unit));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    UINT flags = DT_NOPREFIX;
    flags |= data.align == TextAlign::Right ? DT_RIGHT : data.align == TextAlign::Centre ? DT_CENTER : DT_LEFT;
    if (data.wordWrap) {
        flags |= DT_WORDBREAK;
        // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text is centred by hand.
        // DT_CALCRECT measures into a copy without drawing: text 26 high in a space of 60 moves
        // the top down by 17. Text taller than the space stays at the top, so its first lines
        // remain visible.
        if (data.vCentre) {
            RECT measure = rect;
            DrawTextA(dc, text.c_str(), -1, &measure, flags | DT_CALCRECT);
            int textHeight = measure.bottom - measure.top;
            int room = rect.bottom - rect.top;
            if (textHeight < room)
                rect.top += (room - textHeight) / 2;
        }
    } else {
        flags |= DT_SINGLELINE;
        if (data.vCentre)
            flags |= DT_VCENTER;
    }
    DrawTextA(dc, text.c_str(), -1, &rect, flags);
}

// Paints the container's background across the whole item before anything else, which is what
// makes these controls look see-through and also removes what the last paint left. Called for
// WM_DRAWITEM by way of HandleUnitMessage.
void DrawOwnerDrawn(Unit& unit, const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    FillRect(dc, &rect, ContainerBrush(*unit.form, unit.container, unit.window, dc));
    switch (unit.kind) {
    case UnitKind::TransLabel:
        DrawLabelText(unit, dc, rect, unit.hasTextColour ? unit.textColour : GetSysColor(COLOR_WINDOWTEXT));
        break;
    case UnitKind::HyperLinker: {
        const UnitData& data = *unit.data;
        // Hover wins over visited, so a link that was already opened still reacts to the mouse.
        COLORREF colour = unit.linkHover ? data.linkHover : unit.linkVisited ? data.linkVisited : data.linkNormal;
        DrawLabelText(unit, dc, rect, colour);
        break;
    }
    case UnitKind::PicBtn: {
        if (!unit.bitmap)
            break;
        BITMAP info = {};
        GetObjectA(unit.bitmap.get(), sizeof(info), &info);
        // Centres the picture: a bitmap 40 wide in a button 100 wide starts at 30, or at 31 while
        // the button is pressed. A bitmap larger than the button gets a negative start and loses
        // about the same on both sides.
        int x = (rect.right - rect.left - info.bmWidth) / 2;
        int y = (rect.bottom - rect.top - info.bmHeight) / 2;
        if (item.itemState & ODS_SELECTED) {
            ++x;
            ++y;
        }
        UniqueMemoryDc source(CreateCompatibleDC(dc));
        ScopedSelect picture(source.get(), unit.bitmap.get());
        // The same choice of key as CreateUnit makes when it decodes the bitmap: the stored
        // colour, or white if there is none. The two places must agree.
        COLORREF key = unit.data->transparentColour ? *unit.data->transparentColour : RGB(255, 255, 255);
        TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source.get(), 0, 0, info.bmWidth, info.bmHeight, key);
        break;
    }
    default:
        break;
    }
}

// Null means that the unit asks for no cursor of its own, and WM_SETCURSOR is then left to the
// default handling. A link shows the hand whatever its stored cursor says.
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

// Finds the window a unit is created in from the role name of its container. The holder must
// already have its window, which is why CreateUnits works in two passes. An unknown role, or a
// holder without a window, puts the unit directly on the form.
HWND ContainerWindow(Form& form, const UnitData& data)
{
    if (data.container.empty())
        return form.window;
    const UnitData* holder = form.data->UnitByRole(data.container);
    Unit* unit = holder ? form.FindUnit(holder->id) : nullptr;
    return unit && unit->window ? unit->window : form.window;
}

// Builds the popup menu together with its items, in stored order. The menu unit owns the handle
// and the item units only borrow it.
void CreateMenuUnit(Form& form, Unit& unit)
{
    unit.menuOwner.reset(CreatePopupMenu());
    unit.menu = unit.menuOwner.get();
    for (const UnitData& item : form.data->units) {
        if (item.kind != UnitKind::MenuItem || item.menu != unit.id)
            continue;
        // A separator cannot be clicked, so it gets neither a command id nor a Unit.
        if (item.separator) {
            AppendMenuA(unit.menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuA(unit.menu, MF_STRING, MENU_ITEM_ID_BASE + item.id, item.caption.c_str());
        auto entry = std::make_unique<Unit>();
        entry->form = &form;
        entry->data = &item;
        entry->id = item.id;
        entry->kind = UnitKind::MenuItem;
        entry->menu = unit.menu;
        // This can make the list reallocate, but only the pointers move. The Unit objects stay
        // where they are on the heap, so the caller's reference to the menu unit remains valid.
        form.units.push_back(std::move(entry));
    }
}

// Registers the unit first, then makes whatever its kind needs: a menu, a timer, a viewer, a page
// control or a plain control window. The unit keeps the address of its stored data, so the form's
// data must outlive it and must not be reallocated meanwhile.
void CreateUnit(Form& form, const UnitData& data)
{
    auto owned = std::make_unique<Unit>();
    Unit& unit = *owned;
    unit.form = &form;
    unit.data = &data;
    unit.id = data.id;
    unit.kind = data.kind;
    unit.container = ContainerWindow(form, data);
    unit.font = CreateUnitFont(data.font);
    if (data.textColour) {
        unit.textColour = *data.textColour;
        unit.hasTextColour = true;
    }
    // The list takes ownership before a window exists. If the window cannot be made, the unit
    // stays in the list with a null window, which the property functions check for.
    form.units.push_back(std::move(owned));

    RECT rect = {data.x, data.y, data.x + data.width, data.y + data.height};
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!data.hidden)
        style |= WS_VISIBLE;
    if (data.disabled)
        style |= WS_DISABLED;
    if (data.tabStop)
        style |= WS_TABSTOP;
    DWORD exStyle = 0;
    const char* className = nullptr;
    Text text = data.caption;

    switch (data.kind) {
    case UnitKind::Menu:
        CreateMenuUnit(form, unit);
        return;
    case UnitKind::MenuItem:
        return;
    case UnitKind::Timer:
        unit.interval = data.interval;
        // An interval of 0 or less means a stopped timer. With no callback given, the ticks reach
        // the form's window as WM_TIMER, and HandleUnitMessage subtracts the base again to find
        // the unit.
        if (unit.interval > 0)
            SetTimer(form.window, TIMER_ID_BASE + unit.id, static_cast<UINT>(unit.interval), nullptr);
        return;
    case UnitKind::HtmlViewer:
        CreateHtmlViewer(unit, unit.container, rect);
        return;
    case UnitKind::PageControl:
        CreatePageControl(unit, unit.container, rect, UnitFont(unit));
        return;
    case UnitKind::EditBox:
        className = "EDIT";
        text = data.content;
        if (data.multiLine)
            style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        else
            style |= ES_AUTOHSCROLL;
        if (data.vScroll)
            style |= WS_VSCROLL;
        if (data.readOnly)
            style |= ES_READONLY;
        if (data.border == EditBorder::Default)
            exStyle |= WS_EX_CLIENTEDGE;
        else if (data.border == EditBorder::Single)
            style |= WS_BORDER;
        break;
    case UnitKind::Label:
        className = "STATIC";
        style |= data.align == TextAlign::Right ? SS_RIGHT
            : data.align == TextAlign::Centre   ? SS_CENTER
            : data.wordWrap                     ? SS_LEFT
                                                : SS_LEFTNOWORDWRAP;
        if (data.vCentre)
            style |= SS_CENTERIMAGE;
        style |= SS_NOPREFIX;
        break;
    case UnitKind::TransLabel:
    case UnitKind::HyperLinker:
        className = "STATIC";
        style |= SS_OWNERDRAW | SS_NOTIFY;
        break;
    case UnitKind::PicBox:
        className = "STATIC";
        text.clear();
        style |= SS_NOTIFY | SS_CENTERIMAGE | SS_REALSIZECONTROL;
        break;
    case UnitKind::PicBtn:
        className = "BUTTON";
        text.clear();
        style |= BS_OWNERDRAW;
        break;
    case UnitKind::GroupBox:
        className = "BUTTON";
        style |= BS_GROUPBOX;
        break;
    case UnitKind::Button:
        className = "BUTTON";
        style |= BS_PUSHBUTTON;
        break;
    case UnitKind::CheckBox:
        className = "BUTTON";
        style |= BS_AUTOCHECKBOX | (data.flat ? BS_FLAT : 0);
        break;
    case UnitKind::RadioBox:
        className = "BUTTON";
        style |= BS_AUTORADIOBUTTON | (data.flat ? BS_FLAT : 0);
        break;
    case UnitKind::DrawPanel:
        if (!RegisterPanelClass())
            return;
        className = PANEL_CLASS_NAME;
        text.clear();
        style |= WS_CLIPCHILDREN;
        // The brush is kept beside the colour because it serves twice: for the panel's own
        // WM_ERASEBKGND and, through ContainerBrush, as the background of the controls standing in
        // it.
        unit.backColour = data.backColour ? *data.backColour : RGB(255, 255, 255);
        unit.backBrush.reset(CreateSolidBrush(unit.backColour));
        break;
    }

    // A picture box holds an icon or a bitmap, whichever its picture decodes to.
    if (data.kind == UnitKind::PicBox && !data.picture.empty()) {
        ByteSet bytes = PictureBytes(data.picture);
        // The shorter side picks the icon size: a box of 48 by 40 asks for 32, one of 48 by 20 for
        // 16. A bitmap is tried only when the bytes give no icon, so at most one of the two is
        // set.
        unit.icon = DecodeIcon(bytes, std::min(data.width, data.height) >= 32 ? 32 : 16);
        if (!unit.icon)
            unit.bitmap = DecodePictureBitmap(bytes, GetSysColor(COLOR_BTNFACE));
        // The static control's type must match the image sent to it further down, and the type is
        // only known once the picture has been decoded. That is why decoding comes before the
        // window is created.
        style |= unit.icon ? SS_ICON : unit.bitmap ? SS_BITMAP : 0;
    }
    // This bitmap is never sent to the button. The button is owner-drawn, and DrawOwnerDrawn
    // paints the bitmap from the unit.
    if (data.kind == UnitKind::PicBtn && !data.picture.empty()) {
        COLORREF key = data.transparentColour ? *data.transparentColour : RGB(255, 255, 255);
        unit.bitmap = DecodePictureBitmap(PictureBytes(data.picture), key);
    }

    // For a child window the menu argument carries the control's id, here the unit's id. The
    // events do not depend on it, since HandleUnitMessage finds controls by their handle.
    unit.window = CreateWindowExA(exStyle, className, text.c_str(), style, rect.left, rect.top, data.width, data.height,
                                  unit.container, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (!unit.window)
        return;
    if (data.kind == UnitKind::DrawPanel) {
        // The panel's class already has PanelWindowProc as its procedure, so the property is all
        // it needs; hooking it as well would send its messages through the other handler.
        SetPropA(unit.window, UNIT_PROPERTY, &unit);
    } else {
        // WM_SETFONT hands over the handle without making a copy, so the font has to live as long
        // as the control; the unit holds it.
        SendMessageA(unit.window, WM_SETFONT, reinterpret_cast<WPARAM>(UnitFont(unit)), FALSE);
        Subclass(unit);
    }
    if (data.kind == UnitKind::EditBox && data.border == EditBorder::Single) {
        // The edit control turns WS_BORDER into a sunken client edge when it is created;
        // the single-line frame comes back by setting the styles again afterwards.
        SetWindowLongA(unit.window, GWL_EXSTYLE, GetWindowLongA(unit.window, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
        SetWindowLongA(unit.window, GWL_STYLE, GetWindowLongA(unit.window, GWL_STYLE) | WS_BORDER);
        // New style bits do not alter the frame by themselves. SWP_FRAMECHANGED makes Windows work
        // it out again, while the other flags leave position, size, order and activation as they
        // are.
        SetWindowPos(unit.window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The image handle remains the unit's property and has to stay valid for as long as the
    // control shows it.
    if (unit.icon)
        SendMessageA(unit.window, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(unit.icon.get()));
    else if (data.kind == UnitKind::PicBox && unit.bitmap)
        SendMessageA(unit.window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(unit.bitmap.get()));
    // BM_SETCHECK sends no BN_CLICKED, so the initial state raises no clicked event.
    if ((data.kind == UnitKind::CheckBox || data.kind == UnitKind::RadioBox) && data.checked)
        SendMessageA(unit.window, BM_SETCHECK, BST_CHECKED, 0);
}

// True also for viewers and page controls, so callers test the unit's window as well before using
// it.
bool IsWindowedKind(UnitKind kind)
{
    return kind != UnitKind::Timer && kind != UnitKind::Menu && kind != UnitKind::MenuItem;
}

}  // namespace

void CreateUnits(Form& form)
{
    // Units stand in their containers, so the containers come first; among siblings the
    // stored order is the Z order, the first on top.
    for (const UnitData& data : form.data->units)
        if (data.container.empty() && data.kind != UnitKind::MenuItem)
            CreateUnit(form, data);
    // The second pass can look up the windows made by the first. Menu items are left out of both
    // passes because CreateMenuUnit makes them along with their menu.
    for (const UnitData& data : form.data->units)
        if (!data.container.empty() && data.kind != UnitKind::MenuItem)
            CreateUnit(form, data);
}

// Stops the timers and releases the viewers and page controls. Plain controls are not destroyed
// here, and the Unit objects stay in the form's list. It has to run while the form's window still
// exists, since the timers are set on it.
void DestroyUnitWindows(Form& form)
{
    for (auto& unit : form.units) {
        if (unit->kind == UnitKind::Timer && unit->interval > 0)
            KillTimer(form.window, TIMER_ID_BASE + unit->id);
        // Cleared only after the test above, which uses a positive interval as the sign that a
        // timer is running. A second call then finds nothing to stop.
        unit->interval = 0;
        unit->webView.reset();
        unit->tabStrip.reset();
    }
}

// Chooses what lies behind a control: its panel's colour if the container has a brush, otherwise
// the form's background. The brush stays owned by the unit or the form, so callers must not delete
// it.
HBRUSH ContainerBrush(Form& form, HWND container, HWND control, HDC hdc)
{
    if (container && container != form.window) {
        // A container without a brush of its own, such as a group box, falls through to the form's
        // background.
        Unit* panel = form.FindUnitByWindow(container);
        if (panel && panel->backBrush)
            return static_cast<HBRUSH>(panel->backBrush.get());
    }
    // The form's brush may be its tiled picture: line the tiles up with the form's own.
    POINT origin = {0, 0};
    // Maps the control's corner into the form's coordinates. For a control at 40, 25 the brush
    // origin becomes -40, -25, so the tiles continue across its edge without a visible seam.
    MapWindowPoints(control, form.window, &origin, 1);
    SetBrushOrgEx(hdc, -origin.x, -origin.y, nullptr);
    return static_cast<HBRUSH>(form.backBrush.get());
}

// Handles the messages that controls send to the window they stand in, which is passed as the
// container. True means that the message is dealt with and result holds the answer; on false the
// caller carries on with its own handling and must not rely on result.
bool HandleUnitMessage(Form& form, HWND container, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND: {
        // No control handle means the command came from a menu or an accelerator. A menu has 0 in
        // the high word, and ids below the base do not belong to menu items: 0xA005 leads to unit
        // 5, 0x0005 is refused.
        if (lParam == 0) {
            UINT id = LOWORD(wParam);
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
        // The kind is tested too because notification codes are only unique within one control
        // class: a static control's STN_CLICKED has the same value, 0, as BN_CLICKED. Other
        // notifications from known units are answered with 0 and raise no event.
        if (HIWORD(wParam) == BN_CLICKED &&
            (unit->kind == UnitKind::Button || unit->kind == UnitKind::CheckBox || unit->kind == UnitKind::RadioBox ||
             unit->kind == UnitKind::PicBtn))
            RaiseUnitEvent(*unit, UNIT_EVENT_CLICKED);
        result = 0;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        Unit* unit = form.FindUnitByWindow(reinterpret_cast<HWND>(lParam));
        // Read-only and disabled edit controls also send WM_CTLCOLORSTATIC. They are turned away
        // here so that they keep the system's colours instead of the container's background.
        if (!unit || unit->kind == UnitKind::EditBox || unit->kind == UnitKind::Button)
            return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, unit->hasTextColour ? unit->textColour : GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        // The answer to a colour message is the brush that Windows uses for the control's
        // background.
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
        // Only the client area gets the unit's cursor. Over borders and scroll bars the default
        // handling chooses.
        if (!cursor || LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(LoadCursor(nullptr, cursor));
        result = TRUE;
        return true;
    }
    case WM_TIMER: {
        // Other timers run on the same window, so only ids from the base up to 0xFFFF above it are
        // looked at, and only on the form itself. The unit found must still be a Timer before a
        // tick is raised.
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

// Gives the rectangle relative to the unit's container, the same coordinates that creation and
// SetUnitRect use. It is all zeros when there is no window.
RECT UnitRect(const Unit& unit)
{
    RECT rect = {};
    if (!unit.window)
        return rect;
    GetWindowRect(unit.window, &rect);
    // Mapping both corners in a single call turns the screen rectangle into container coordinates.
    MapWindowPoints(HWND_DESKTOP, unit.container, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Moves and sizes the unit in its container's coordinates. Viewers and page controls take the
// rectangle through their own objects, the rest through SetWindowPos. Returns false if there is
// nothing to move.
bool SetUnitRect(Unit& unit, const RECT& rect)
{
    RECT r = rect;
    // A negative size collapses to zero at the left or top edge: left 10 with right 5 becomes 10
    // and 10.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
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

// Viewers and page controls get the first say; whatever they leave unhandled goes on to the
// general part. A property that the unit's kind does not have reads as an empty PropertyValue.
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
    // Visible and Enabled come from the control's own style bits, so a control in a hidden panel
    // still reads as visible.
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
        return (style & WS_VISIBLE) != 0;
    case UnitProperty::Enabled:
        return (style & WS_DISABLED) == 0;
    case UnitProperty::Caption:
    case UnitProperty::Content:
        if (unit.kind == UnitKind::DrawPanel || unit.kind == UnitKind::PicBox || unit.kind == UnitKind::PicBtn)
            break;
        return ReadWindowText(unit.window);
    case UnitProperty::TextColour:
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
        // The edit control reports the selection as start and end positions, and the length is
        // their difference: 3 and 8 give a length of 5.
        SendMessageA(unit.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return property == UnitProperty::SelectionStart ? static_cast<int>(start) : static_cast<int>(end - start);
    }
    default:
        break;
    }
    return PropertyValue();
}

// Mirrors ReadProperty: the special kinds first, then timers, then the general controls. Returns
// false when the kind has no such property, when the window is missing, or when the call that
// applies the value fails.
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
        // The old timer is removed first, so writing an interval begins a full new period. Zero
        // and negative values leave the timer stopped, and -5 reads back as 0.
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
        // Shifts both edges so that the width is kept: with edges 10 and 60, writing 30 shifts by
        // 20 and gives 30 and 80. Width and Height move only the far edge instead.
        OffsetRect(&rect, value.Number() - rect.left, 0);
        return SetUnitRect(unit, rect);
    case UnitProperty::Top:
        OffsetRect(&rect, 0, value.Number() - rect.top);
        return SetUnitRect(unit, rect);
    case UnitProperty::Width:
        rect.right = rect.left + value.Number();
        return SetUnitRect(unit, rect);
    case UnitProperty::Height:
        rect.bottom = rect.top + value.Number();
        return SetUnitRect(unit, rect);
    case UnitProperty::Visible:
        // SW_SHOWNA shows the control without activating it.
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
        // Keeps the three colour bytes and clears the top byte, which COLORREF expects to be zero;
        // -1 becomes white.
        unit.textColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        unit.hasTextColour = true;
        InvalidateRect(unit.window, nullptr, TRUE);
        return true;
    case UnitProperty::BackColour:
        if (unit.kind != UnitKind::DrawPanel)
            return false;
        unit.backColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        unit.backBrush.reset(CreateSolidBrush(unit.backColour));
        // The children are redrawn too, because see-through controls on the panel paint their
        // background with the brush just replaced.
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
        SendMessageA(unit.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        int length = GetWindowTextLengthA(unit.window);
        int selStart = static_cast<int>(start), selLength = static_cast<int>(end - start);
        if (property == UnitProperty::SelectionStart) {
            // Moving the start drops any selection and leaves only a caret. To select a range,
            // write the start first and the length afterwards.
            selStart = std::clamp(value.Number(), 0, length);
            selLength = 0;
        } else {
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
