// The owner-drawn units: see-through labels, hyperlinks in their three colours, and
// picture buttons with their transparent colour.
#include "platform/form_internal.h"
#include "platform/window_text.h"

namespace runtime {

namespace {

bool IsColourKeyed(HWND window)
{
    DWORD flags = 0;
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
        GetLayeredWindowAttributes(window, nullptr, nullptr, &flags) && (flags & LWA_COLORKEY);
}

// On a colour-keyed form the background is the key: text smoothed against it would leave
// a fringe of the key's neighbours, which the key does not remove. There the text is
// drawn without smoothing.
UniqueGdiObject UnsmoothedCopy(HFONT font)
{
    LOGFONTA description = {};
    if (!font || !GetObjectA(font, sizeof(description), &description))
        return UniqueGdiObject();
    description.lfQuality = NONANTIALIASED_QUALITY;
    return UniqueGdiObject(CreateFontIndirectA(&description));
}

void DrawLabelText(Unit& unit, HDC dc, RECT rect, COLORREF colour)
{
    const UnitData& data = *unit.data;
    Text text = ReadWindowText(unit.window);
    UniqueGdiObject unsmoothed;
    if (IsColourKeyed(GetAncestor(unit.window, GA_ROOT)))
        unsmoothed = UnsmoothedCopy(UnitFont(unit));
    ScopedSelect font(dc, unsmoothed ? static_cast<HFONT>(unsmoothed.get()) : UnitFont(unit));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    UINT flags = DT_NOPREFIX;
    flags |= data.align == TextAlign::Right ? DT_RIGHT : data.align == TextAlign::Centre ? DT_CENTER : DT_LEFT;
    if (data.wordWrap) {
        flags |= DT_WORDBREAK;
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

}  // namespace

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
        COLORREF colour = unit.linkHover ? data.linkHover : unit.linkVisited ? data.linkVisited : data.linkNormal;
        DrawLabelText(unit, dc, rect, colour);
        break;
    }
    case UnitKind::PicBtn: {
        if (!unit.bitmap)
            break;
        BITMAP info = {};
        GetObjectA(unit.bitmap.get(), sizeof(info), &info);
        int x = (rect.right - rect.left - info.bmWidth) / 2;
        int y = (rect.bottom - rect.top - info.bmHeight) / 2;
        if (item.itemState & ODS_SELECTED) {
            ++x;
            ++y;
        }
        UniqueMemoryDc source(CreateCompatibleDC(dc));
        ScopedSelect picture(source.get(), unit.bitmap.get());
        COLORREF key = unit.data->transparentColour ? *unit.data->transparentColour : RGB(255, 255, 255);
        TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source.get(), 0, 0, info.bmWidth, info.bmHeight, key);
        break;
    }
    default:
        break;
    }
}

}  // namespace runtime
