#include "engine/ui_window.h"
#include "engine/window_registry.h"

namespace {

int HitTestElement(int windowIndex, LPARAM lParam, int* elementId)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    if (!record)
        return 0;
    const int x = LParamX(lParam), y = LParamY(lParam);
    for (int n = int(record->elements.size()); n >= 1; --n) {
        const ElementRecord& e = record->elements[size_t(n) - 1];
        if ((e.visible & 1) && RectFContains(e.rect, x, y)) {
            if (elementId)
                *elementId = e.id;
            return n;
        }
    }
    return 0;
}

void MoveSystemFocusTo(HWND hwnd)
{
    HWND focus = GetFocus();
    if (focus == hwnd)
        return;
    if (focus)
        SendMessageA(focus, WM_KILLFOCUS, 0, 0);
    SetFocus(hwnd);
}

struct Zone {
    int code;
    LPCSTR cursor;
};

}  // namespace

int GetResizeBorderCode(LPARAM lParam, int cx, int cy)
{
    const double x = LParamX(lParam), y = LParamY(lParam);
    const bool top = y < 8, left = x < 10, right = cx - x - 10 < -GEOMETRY_TOLERANCE;
    const bool bottom = cy - y - 10 < -GEOMETRY_TOLERANCE;
    Zone zone{0, nullptr};
    if (top && left)
        zone = {WMSZ_TOPLEFT, IDC_SIZENWSE};
    else if (top && right)
        zone = {WMSZ_TOPRIGHT, IDC_SIZENESW};
    else if (top)
        zone = {WMSZ_TOP, IDC_SIZENS};
    else if (bottom && left)
        zone = {WMSZ_BOTTOMLEFT, IDC_SIZENESW};
    else if (bottom && right)
        zone = {WMSZ_BOTTOMRIGHT, IDC_SIZENWSE};
    else if (bottom)
        zone = {WMSZ_BOTTOM, IDC_SIZENS};
    else if (x < 8)
        zone = {WMSZ_LEFT, IDC_SIZEWE};
    else if (right)
        zone = {WMSZ_RIGHT, IDC_SIZEWE};
    if (zone.code)
        SetCursor(LoadCursorA(nullptr, zone.cursor));
    return zone.code;
}

bool UiWindow::HandleResizeBorder(HWND hwnd, UINT msg, LPARAM lParam)
{
    if (fixedSize || mouseCaptured)
        return false;
    if (msg != WM_MOUSEMOVE && msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN)
        return false;
    if (IsZoomed(hwnd))
        return false;
    const int code = GetResizeBorderCode(lParam, size.cx, size.cy);
    if (code == 0)
        return false;
    if (hoveredIndex != 0)
        DispatchElementMessage(windowIndex, hoveredIndex, hwnd, WM_PAINT, 0, PAINT_REASON_BORDER, 1);
    if (msg == WM_LBUTTONDOWN)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE | code, 0);
    return true;
}

void UiWindow::DispatchMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int* elementIndex)
{
    if (inputLock)
        return;
    if (HandleResizeBorder(hwnd, msg, lParam))
        return;
    if (mouseCaptured) {
        const int pressed = pressedIndex;
        DispatchElementMessage(windowIndex, pressed, hwnd, msg, wParam, lParam, 1);
        if (msg == WM_LBUTTONUP) {
            // The press ends before the capture goes, so the capture change it causes is
            // not taken for an interrupted press.
            mouseCaptured = 0;
            pressedIndex = 0;
            ReleaseCapture();
            int releasedId = 0;
            const int released = HitTestElement(windowIndex, lParam, &releasedId);
            if (elementIndex)
                *elementIndex = released;
            if (released != 0 && released == pressed) {
                DispatchElementMessage(windowIndex, pressed, hwnd, UIM_CLICK, 0, 0, 1);
                if (iconElement.Id() != 0 && releasedId == iconElement.Id())
                    OpenSystemMenu(hwnd, lParam);
                RaiseElementEvent(onClick, hwnd, pressed);
            }
        }
        return;
    }
    const int i = HitTestElement(windowIndex, lParam, nullptr);
    if (elementIndex)
        *elementIndex = i;
    if (i != hoveredIndex && hoveredIndex != 0) {
        ElementRecord* hovered = GetElementRecord(windowIndex, hoveredIndex);
        if (hovered && (hovered->visible & 1)) {
            const int left = hoveredIndex;
            DispatchElementMessage(windowIndex, left, hwnd, WM_PAINT, 0, PAINT_REASON_MOUSE_LEFT, 1);
            RaiseElementEvent(onMouseLeave, hwnd, left);
        }
    }
    if (i > 0) {
        ElementRecord* record = GetElementRecord(windowIndex, i);
        if (msg == WM_LBUTTONDOWN && record && record->focusable && record->object && !record->object->Disabled()) {
            focusCueVisible = 0;
            mouseCaptured = 1;
            pressedIndex = i;
            SetCapture(hwnd);
            const int old = focusedIndex;
            focusedIndex = i;
            ElementRecord* oldRecord = GetElementRecord(windowIndex, old);
            if (old != 0 && old != i && oldRecord && (oldRecord->visible & 1)) {
                DispatchElementMessage(windowIndex, old, hwnd, WM_PAINT, 0, PAINT_REASON_FOCUS_LOST, 1);
                RaiseElementEvent(onBlur, hwnd, old);
            }
            RaiseElementEvent(onFocus, hwnd, i);
            MoveSystemFocusTo(hwnd);
        } else if (msg == WM_LBUTTONDOWN && !(dragFlags & 1)) {
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
        DispatchElementMessage(windowIndex, i, hwnd, msg, wParam, lParam, 1);
        record = GetElementRecord(windowIndex, i);
        if (record && record->object) {
            const int cursor = record->object->Cursor();
            if (cursor != CURSOR_DEFAULT && cursor != 0)
                SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(cursor)));
            if (msg == WM_MOUSEMOVE && i != hoveredIndex) {
                RaiseElementEvent(onMouseEnter, hwnd, i);
                record = GetElementRecord(windowIndex, i);
                if (record && record->object) {
                    const Text tip = record->object->TipText();
                    if (!tip.empty())
                        record->object->ShowTip(tip.c_str());
                }
            }
        }
    } else if (msg == WM_LBUTTONDOWN) {
        MoveSystemFocusTo(hwnd);
        ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
        if (focused && focused->kind == ELEMENT_KIND_BLUR_ON_BACKGROUND) {
            const int old = focusedIndex;
            DispatchElementMessage(windowIndex, old, hwnd, WM_PAINT, 0, PAINT_REASON_FOCUS_LOST, 1);
            RaiseElementEvent(onBlur, hwnd, old);
            focusedIndex = 0;
        }
        if (!(dragFlags & 1))
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    hoveredIndex = i;
}

void UiWindow::OnMouseWheel(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    const int x = LParamX(lParam) - record->rect.left, y = LParamY(lParam) - record->rect.top;
    const int i = HitTestElement(windowIndex, MAKELPARAM(x, y), nullptr);
    if (i > 0)
        DispatchElementMessage(windowIndex, i, hwnd, msg, wParam, lParam, 0);
}
