// The owner-drawn units: see-through labels, hyperlinks in their three colours, and
// picture buttons with their transparent colour; and the group box's frame.
#include <algorithm>
#include <vector>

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

void DrawSeeThroughText(Unit& unit, HDC dc, RECT rect)
{
    COLORREF colour = unit.hasTextColour ? unit.textColour : GetSysColor(COLOR_WINDOWTEXT);
    if (unit.kind == UnitKind::HyperLinker) {
        const UnitData& data = *unit.data;
        colour = unit.linkHover ? data.linkHover : unit.linkVisited ? data.linkVisited : data.linkNormal;
    }
    DrawLabelText(unit, dc, rect, colour);
}

bool IsSeeThrough(UnitKind kind)
{
    return kind == UnitKind::TransLabel || kind == UnitKind::HyperLinker;
}

// Runs draw with dc's origin moved to window's top left corner, as if drawing into window.
template <typename Draw>
void DrawAsIn(HDC dc, HWND from, HWND window, Draw draw)
{
    POINT origin = {0, 0};
    MapWindowPoints(from, window, &origin, 1);
    POINT old = {};
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    draw();
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// What lies under a see-through label: its container's own picture (a window that paints
// itself, as the skinned main frame does, answers WM_PRINTCLIENT), and the texts of the
// see-through labels it covers, which they cannot draw there themselves (they clip to
// their siblings above them).
void DrawWhatLiesBeneath(Unit& unit, HDC dc)
{
    DrawAsIn(dc, unit.window, unit.container, [&] {
        SendMessageA(unit.container, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        SendMessageA(unit.container, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    RECT own = {};
    GetWindowRect(unit.window, &own);
    std::vector<Unit*> covered;
    for (HWND below = GetWindow(unit.window, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
        Unit* other = unit.form->FindUnitByWindow(below);
        RECT rect = {}, overlap = {};
        GetWindowRect(below, &rect);
        if (other && IsSeeThrough(other->kind) && IsWindowVisible(below) && IntersectRect(&overlap, &own, &rect))
            covered.push_back(other);
    }
    for (auto it = covered.rbegin(); it != covered.rend(); ++it) {
        Unit& other = **it;
        DrawAsIn(dc, unit.window, other.window, [&] {
            RECT rect = {};
            GetClientRect(other.window, &rect);
            DrawSeeThroughText(other, dc, rect);
        });
    }
}

// What a picture button's transparent colour shows: what lies under the button, as a
// transparent picture button shows it: its container's background and, over that, the
// sibling controls it covers, each as it paints itself (the tab strip's header under the
// tab close button). On a colour-keyed form the background alone would be see-through
// down to the window beneath the form.
void DrawSiblingsBeneath(Unit& unit, HDC dc, const RECT& rect)
{
    FillRect(dc, &rect, ContainerBrush(*unit.form, unit.container, unit.window, dc));
    RECT own = {};
    GetWindowRect(unit.window, &own);
    std::vector<HWND> covered;
    for (HWND below = GetWindow(unit.window, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
        RECT other = {}, overlap = {};
        GetWindowRect(below, &other);
        if (IsWindowVisible(below) && IntersectRect(&overlap, &own, &other))
            covered.push_back(below);
    }
    for (auto it = covered.rbegin(); it != covered.rend(); ++it) {
        HWND below = *it;
        // A control's painting leaves its font, colours and clipping in the DC.
        int saved = SaveDC(dc);
        DrawAsIn(dc, unit.window, below, [&] {
            SendMessageA(below, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            SendMessageA(below, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        });
        RestoreDC(dc, saved);
    }
}

}  // namespace

void InvalidateSeeThroughAbove(Unit& unit)
{
    RECT own = {};
    GetWindowRect(unit.window, &own);
    for (HWND above = GetWindow(unit.window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        Unit* other = unit.form->FindUnitByWindow(above);
        RECT rect = {}, overlap = {};
        GetWindowRect(above, &rect);
        if (!other || !IsSeeThrough(other->kind) || !IntersectRect(&overlap, &own, &rect))
            continue;
        MapWindowPoints(nullptr, above, reinterpret_cast<POINT*>(&overlap), 2);
        InvalidateRect(above, &overlap, FALSE);
    }
}

// A group box too low for its caption, as a 2-pixel one, is drawn as its frame's etched
// rule: the frame's top edge never lies below the box.
void PaintGroupBox(Unit& unit, HDC dc)
{
    RECT client = {};
    GetClientRect(unit.window, &client);
    FillRect(dc, &client, ContainerBrush(*unit.form, unit.container, unit.window, dc));
    ScopedSelect font(dc, UnitFont(unit));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    RECT frame = client;
    frame.top += std::max(0L, std::min<LONG>(metrics.tmHeight / 2 - 1, client.bottom - 2));
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    Text caption = ReadWindowText(unit.window);
    if (caption.empty())
        return;
    RECT text = {client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    FillRect(dc, &text, ContainerBrush(*unit.form, unit.container, unit.window, dc));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, unit.hasTextColour ? unit.textColour : GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
}

void DrawOwnerDrawn(Unit& unit, const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    if (IsSeeThrough(unit.kind) && unit.container)
        DrawWhatLiesBeneath(unit, dc);
    else if (unit.kind == UnitKind::PicBtn && unit.bitmap)
        DrawSiblingsBeneath(unit, dc, rect);
    else
        FillRect(dc, &rect, ContainerBrush(*unit.form, unit.container, unit.window, dc));
    switch (unit.kind) {
    case UnitKind::TransLabel:
    case UnitKind::HyperLinker:
        DrawSeeThroughText(unit, dc, rect);
        break;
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
