// Creating a form's units from their stored settings: fonts, pictures, timers, menus,
// the controls themselves (their class and styles from UnitWindowSpecFor) and the units
// that build their own windows; and tearing them down with the form.
#include <algorithm>

#include "platform/runtime_state.h"
#include "platform/unit_window_spec.h"

namespace runtime {

namespace {

// Finds the window a unit is placed in through the unit whose role data.container names. The
// form's own window is the fallback when no container is named, the role is unknown, or the holder
// has no window yet, so a holder has to be created before its contents.
HWND ContainerWindow(Form& form, const UnitData& data)
{
    if (data.container.empty())
        return form.window;
    const UnitData* holder = form.data->UnitByRole(data.container);
    Unit* unit = holder ? form.FindUnit(holder->id) : nullptr;
    return unit && unit->window ? unit->window : form.window;
}

// Builds the popup and adds one Unit per item that names this menu, in stored order. The menu unit
// alone owns the handle through menuOwner; the item units only borrow it. The form's list holds
// pointers, so the unit reference stays good while the list grows here.
void CreateMenuUnit(Form& form, Unit& unit)
{
    unit.menuOwner.reset(CreatePopupMenu());
    unit.menu = unit.menuOwner.get();
    for (const UnitData& item : form.data->units) {
        if (item.kind != UnitKind::MenuItem || item.menu != unit.id)
            continue;
        if (item.separator) {
            AppendMenuA(unit.menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The command id is the item's unit id plus MENU_ITEM_ID_BASE, so subtracting the base
        // leads back to the unit. Separators get id 0 and no Unit.
        AppendMenuA(unit.menu, MF_STRING, MENU_ITEM_ID_BASE + item.id, item.caption.c_str());
        auto entry = std::make_unique<Unit>();
        entry->form = &form;
        entry->data = &item;
        entry->id = item.id;
        entry->kind = UnitKind::MenuItem;
        entry->menu = unit.menu;
        form.units.push_back(std::move(entry));
    }
}

// A picture box holds an icon or a bitmap, whichever its picture decodes to; a picture
// button a bitmap with its transparent colour as background.
UnitPicture LoadUnitPicture(Unit& unit)
{
    const UnitData& data = *unit.data;
    if (data.picture.empty())
        return UnitPicture::None;
    if (data.kind == UnitKind::PicBox) {
        ByteSet bytes = PictureBytes(data.picture);
        // The smaller side picks the icon size: a 48 by 40 box asks for 32 pixels, a 48 by 20 box
        // for 16. Bytes that give no icon are then tried as a bitmap.
        unit.icon = DecodeIcon(bytes, std::min(data.width, data.height) >= 32 ? 32 : 16);
        if (unit.icon)
            return UnitPicture::Icon;
        unit.bitmap = DecodePictureBitmap(bytes, GetSysColor(COLOR_BTNFACE));
        return unit.bitmap ? UnitPicture::Bitmap : UnitPicture::None;
    }
    if (data.kind == UnitKind::PicBtn) {
        // White stands in as the transparent colour when none is stored.
        COLORREF key = data.transparentColour ? *data.transparentColour : RGB(255, 255, 255);
        unit.bitmap = DecodePictureBitmap(PictureBytes(data.picture), key);
    }
    // A picture button reports None even when its bitmap was loaded: the result only tells a
    // picture box's icon from its bitmap, and the button's picture stays in unit.bitmap.
    return UnitPicture::None;
}

// The edit control turns WS_BORDER into a sunken client edge when it is created; the
// single-line frame comes back by setting the styles again afterwards.
void RestoreSingleBorder(HWND edit)
{
    SetWindowLongA(edit, GWL_EXSTYLE, GetWindowLongA(edit, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | WS_BORDER);
    // SWP_FRAMECHANGED makes Windows work out the frame again; without it the changed styles would
    // not show. The other flags keep place, size, Z order and activation.
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Makes the Unit, fills in what its kind needs and, for kinds that are plain windows, creates and
// binds the window. Kinds that build their own window, or have none, return from the switch.
void CreateUnit(Form& form, const UnitData& data)
{
    auto owned = std::make_unique<Unit>();
    Unit& unit = *owned;
    unit.form = &form;
    // The unit points into the form's stored data, so that data must stay where it is for as long
    // as the unit lives.
    unit.data = &data;
    unit.id = data.id;
    unit.kind = data.kind;
    unit.container = ContainerWindow(form, data);
    unit.font = CreateUnitFont(data.font);
    if (data.textColour) {
        unit.textColour = *data.textColour;
        unit.hasTextColour = true;
    }
    // Moving the pointer leaves the Unit itself in place, so the reference stays valid. The unit
    // is listed before its window exists; if creation fails below it remains in the list with a
    // null window, which other code has to allow for.
    form.units.push_back(std::move(owned));

    RECT rect = {data.x, data.y, data.x + data.width, data.y + data.height};
    switch (data.kind) {
    case UnitKind::Menu:
        CreateMenuUnit(form, unit);
        return;
    case UnitKind::MenuItem:
        return;
    case UnitKind::Timer:
        unit.interval = data.interval;
        // An interval of 0 or less means a stopped timer. With no callback given, the ticks arrive
        // as WM_TIMER at the form's window, told apart by TIMER_ID_BASE plus the unit id.
        if (unit.interval > 0)
            SetTimer(form.window, TIMER_ID_BASE + unit.id, static_cast<UINT>(unit.interval), nullptr);
        return;
    case UnitKind::HtmlViewer:
        CreateHtmlViewer(unit, unit.container, rect);
        return;
    case UnitKind::PageControl:
        CreatePageControl(unit, unit.container, rect, UnitFont(unit));
        return;
    case UnitKind::DrawPanel:
        if (!RegisterPanelClass())
            return;
        unit.backColour = data.backColour ? *data.backColour : RGB(255, 255, 255);
        unit.backBrush.reset(CreateSolidBrush(unit.backColour));
        break;
    default:
        break;
    }

    // The picture has to be loaded before the window is created, because the specification depends
    // on whether it became an icon or a bitmap.
    const UnitWindowSpec spec = UnitWindowSpecFor(data, LoadUnitPicture(unit));
    // For a child window the menu parameter carries the control id, here the unit id.
    unit.window = CreateWindowExA(
        spec.exStyle, spec.className, spec.text.c_str(), spec.style, rect.left, rect.top, data.width, data.height,
        unit.container, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)), GetModuleHandleA(nullptr), nullptr);
    if (!unit.window)
        return;
    // A panel has a window class of its own, so it is only bound to its unit. Controls of other
    // classes also get the font and have their procedure replaced.
    if (data.kind == UnitKind::DrawPanel) {
        BindUnitWindow(unit);
    } else {
        SendMessageA(unit.window, WM_SETFONT, reinterpret_cast<WPARAM>(UnitFont(unit)), FALSE);
        SubclassUnit(unit);
    }
    if (data.kind == UnitKind::EditBox && data.border == EditBorder::Single)
        RestoreSingleBorder(unit.window);
    // The unit keeps its icon or bitmap after handing over the handle, so the picture must live as
    // long as the control shows it.
    if (unit.icon)
        SendMessageA(unit.window, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(unit.icon.get()));
    else if (data.kind == UnitKind::PicBox && unit.bitmap)
        SendMessageA(unit.window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(unit.bitmap.get()));
    if ((data.kind == UnitKind::CheckBox || data.kind == UnitKind::RadioBox) && data.checked)
        SendMessageA(unit.window, BM_SETCHECK, BST_CHECKED, 0);
}

}  // namespace

// Creates the shared font on first use and keeps it in the runtime state; callers borrow the
// handle and must not delete it. The negative height asks for characters 12 pixels high, rather
// than a cell of that height.
HFONT DefaultFont()
{
    RuntimeState& state = State();
    if (!state.defaultFont)
        state.defaultFont.reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH | FF_DONTCARE, "宋体"));
    return static_cast<HFONT>(state.defaultFont.get());
}

// An empty family or a size of 0 or less gives an empty object, which UnitFont answers with the
// default font. A size of 16 is passed as -16, the character height without internal leading.
UniqueGdiObject CreateUnitFont(const FontData& font)
{
    if (font.family.empty() || font.pixels <= 0)
        return UniqueGdiObject();
    return UniqueGdiObject(CreateFontA(-font.pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, font.family.c_str()));
}

HFONT UnitFont(const Unit& unit)
{
    return unit.font ? static_cast<HFONT>(unit.font.get()) : DefaultFont();
}

// Menu items are left out of both passes because CreateMenuUnit makes them with their menu. A
// container that itself stands in a container must be stored before its contents, or they land on
// the form.
void CreateUnits(Form& form)
{
    // Units stand in their containers, so the containers come first; among siblings the
    // stored order is the Z order, the first on top.
    for (const UnitData& data : form.data->units)
        if (data.container.empty() && data.kind != UnitKind::MenuItem)
            CreateUnit(form, data);
    for (const UnitData& data : form.data->units)
        if (!data.container.empty() && data.kind != UnitKind::MenuItem)
            CreateUnit(form, data);
}

// Must run while the form's window still exists, since the timers belong to it. Zeroing the
// interval keeps a second call from killing a timer again. The units stay in the list, and
// ordinary controls go when Windows destroys their parent.
void DestroyUnitWindows(Form& form)
{
    for (auto& unit : form.units) {
        if (unit->kind == UnitKind::Timer && unit->interval > 0)
            KillTimer(form.window, TIMER_ID_BASE + unit->id);
        unit->interval = 0;
        unit->webView.reset();
        unit->tabStrip.reset();
    }
}

}  // namespace runtime
