#include "engine/ui_window.h"
#include "engine/window_registry.h"

namespace {

// Walks from the last element to the first, so where two overlap the later one in the list wins.
// The result is the 1-based index; 0 stands for no hit and also for a window without a record.
// elementId is written only on a hit, so a caller must preset it.
int HitTestElement(int windowIndex, LPARAM lParam, int* elementId)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    if (!record)
        return 0;
    const int x = LParamX(lParam), y = LParamY(lParam);
    for (int n = int(record->elements.size()); n >= 1; --n) {
        const ElementRecord& e = record->elements[size_t(n) - 1];
        if (IsShown(&e) && RectFContains(e.rect, x, y)) {
            if (elementId)
                *elementId = e.id;
            return n;
        }
    }
    return 0;
}

struct Zone {
    int code;
    LPCSTR cursor;
};

// The key code of the button that the WM_LBUTTON messages name: the right one when the
// user swapped the buttons.
int LeftButtonKey()
{
    return GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
}

bool PointerOverWindow(HWND hwnd)
{
    POINT at{};
    if (!GetCursorPos(&at))
        return true;  // not known: the hover stays until the next message says otherwise
    return WindowFromPoint(at) == hwnd;
}

}  // namespace

bool LeftButtonDownByMessages()
{
    return GetKeyState(LeftButtonKey()) < 0;
}

bool LeftButtonDownNow()
{
    return GetAsyncKeyState(LeftButtonKey()) < 0;
}

void UiWindow::LeaveHoveredElement(HWND hwnd)
{
    if (hoveredIndex == 0)
        return;
    const int hovered = hoveredIndex;
    DispatchElementMessage(windowIndex, hovered, hwnd, WM_PAINT, 0, PAINT_REASON_MOUSE_LEFT, 1);
    hoveredIndex = 0;
}

void UiWindow::WatchPointer(HWND hwnd)
{
    if (pointerWatched || (hoveredIndex == 0 && !mouseCaptured))
        return;
    pointerWatched = SetTimer(hwnd, POINTER_CHECK_TIMER_ID, POINTER_CHECK_INTERVAL, nullptr) != 0;
}

void UiWindow::CheckPointer(HWND hwnd)
{
    if (inputLock)
        return;
    // While the window holds the capture its release comes here as WM_LBUTTONUP. Without
    // it, a release over another window is seen by nobody here; a timer tick comes only
    // when no input waits in the queue, so a button found up now was released elsewhere.
    if (mouseCaptured && GetCapture() != hwnd && !LeftButtonDownNow()) {
        EndPress(hwnd);
        if (!StillSkins(hwnd))
            return;
    }
    // While a press holds, hover tracking pauses; the press's own end repaints the element.
    if (!mouseCaptured && hoveredIndex != 0 && !PointerOverWindow(hwnd)) {
        LeaveHoveredElement(hwnd);
        if (!StillSkins(hwnd))
            return;
        // The system's leave request may have lapsed with it: the next move asks anew.
        trackingMouseLeave = 0;
    }
    if (hoveredIndex == 0 && !mouseCaptured) {
        KillTimer(hwnd, POINTER_CHECK_TIMER_ID);
        pointerWatched = 0;
    }
}

int GetResizeBorderCode(LPARAM lParam, int cx, int cy)
{
    const double x = LParamX(lParam), y = LParamY(lParam);
    // The corner bands are wider than the left edge alone: at x = 9 a point with y = 5 is
    // top-left, but half-way down it is in no zone, because the plain left test below asks for x <
    // 8. On the right, with cx = 400, the band begins just past x = 390, by the tolerance.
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
    // During a captured press the pressed element must keep getting the moves, even those that
    // cross the border.
    if (fixedSize || mouseCaptured)
        return false;
    if (msg != WM_MOUSEMOVE && msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN)
        return false;
    // A maximized window has no edge to drag.
    if (IsZoomed(hwnd))
        return false;
    const int code = GetResizeBorderCode(lParam, size.cx, size.cy);
    if (code == 0)
        return false;
    // On the border the hovered element gets no mouse messages, so a paint message takes it back
    // to its resting look.
    if (hoveredIndex != 0)
        DispatchElementMessage(windowIndex, hoveredIndex, hwnd, WM_PAINT, 0, PAINT_REASON_BORDER, 1);
    // The WMSZ codes fit in the low four bits of SC_SIZE: the bottom-right corner, 8, gives
    // 0xF008. The system then runs its own sizing loop from that edge. The other two messages only
    // count as handled, so a right press on the border reaches no element.
    if (msg == WM_LBUTTONDOWN)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE | code, 0);
    return true;
}

void UiWindow::DispatchMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int* elementIndex)
{
    if (inputLock)
        return;
    // A move without the left button while the press lost the capture: the button went
    // up over another window, and the press ended there.
    if (mouseCaptured && msg == WM_MOUSEMOVE && !(wParam & MK_LBUTTON) && GetCapture() != hwnd) {
        EndPress(hwnd);
        if (!StillSkins(hwnd))
            return;
    }
    if (HandleResizeBorder(hwnd, msg, lParam))
        return;
    if (mouseCaptured) {
        const int pressed = pressedIndex;
        DispatchElementMessage(windowIndex, pressed, hwnd, msg, wParam, lParam, 1);
        if (!StillSkins(hwnd))
            return;
        if (msg == WM_LBUTTONUP) {
            // The press ends before the capture goes, so the capture change it causes is
            // not taken for an interrupted press.
            mouseCaptured = 0;
            pressedIndex = 0;
            ReleaseCapture();
            const int released = HitTestElement(windowIndex, lParam, nullptr);
            if (elementIndex)
                *elementIndex = released;
            if (released != 0 && released == pressed && !ClickElement(hwnd, pressed, ClickSource::Mouse, lParam) &&
                elementIndex)
                *elementIndex = 0;
        }
        return;
    }
    const int i = HitTestElement(windowIndex, lParam, nullptr);
    if (elementIndex)
        *elementIndex = i;
    // From here on the element is followed by its id: callbacks may remove elements.
    const ElementRecord* hit = GetElementRecord(windowIndex, i);
    const int hitId = hit ? hit->id : 0;
    auto gone = [&] {
        if (elementIndex)
            *elementIndex = 0;
    };
    if (i != hoveredIndex && hoveredIndex != 0 && IsShown(GetElementRecord(windowIndex, hoveredIndex))) {
        const int left = hoveredIndex;
        DispatchElementMessage(windowIndex, left, hwnd, WM_PAINT, 0, PAINT_REASON_MOUSE_LEFT, 1);
        if (!StillSkins(hwnd) || !RaiseElementEvent(onMouseLeave, hwnd, left))
            return gone();
    }
    int index = FindElementIndex(windowIndex, hitId);
    if (elementIndex)
        *elementIndex = index;
    if (index > 0) {
        ElementRecord* record = GetElementRecord(windowIndex, index);
        if (msg == WM_LBUTTONDOWN && record->focusable && record->object && !record->object->Disabled()) {
            mouseCaptured = 1;
            pressedIndex = index;
            SetCapture(hwnd);
            if (!MoveFocus(hwnd, index, FocusReason::Press))
                return gone();
        } else if (msg == WM_LBUTTONDOWN && !(dragFlags & 1)) {
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            if (!StillSkins(hwnd))
                return gone();
        }
        index = FindElementIndex(windowIndex, hitId);
        DispatchElementMessage(windowIndex, index, hwnd, msg, wParam, lParam, 1);
        if (!StillSkins(hwnd))
            return gone();
        index = FindElementIndex(windowIndex, hitId);
        record = GetElementRecord(windowIndex, index);
        if (record && record->object) {
            const int cursor = record->object->Cursor();
            if (cursor != CURSOR_DEFAULT && cursor != 0)
                SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(cursor)));
            if (msg == WM_MOUSEMOVE && i != hoveredIndex) {
                if (!RaiseElementEvent(onMouseEnter, hwnd, index))
                    return gone();
                record = GetElementRecord(windowIndex, FindElementIndex(windowIndex, hitId));
                if (record && record->object) {
                    const Text tip = record->object->TipText();
                    if (!tip.empty())
                        record->object->ShowTip(tip.c_str());
                }
            }
        }
        if (elementIndex)
            *elementIndex = FindElementIndex(windowIndex, hitId);
    } else if (msg == WM_LBUTTONDOWN) {
        MoveSystemFocusTo(hwnd);
        const ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
        if (focused && focused->kind == ELEMENT_KIND_BLUR_ON_BACKGROUND &&
            !MoveFocus(hwnd, 0, FocusReason::BackgroundPress))
            return;
        if (!(dragFlags & 1)) {
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            if (!StillSkins(hwnd))
                return;
        }
    }
    hoveredIndex = FindElementIndex(windowIndex, hitId);
    WatchPointer(hwnd);
}

void UiWindow::OnMouseWheel(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    // Wheel messages carry screen coordinates, unlike the other mouse messages. With the window at
    // (500, 200), a wheel turn at (530, 240) is tested at (30, 40). The element still receives the
    // untouched lParam, in screen coordinates.
    const int x = LParamX(lParam) - record->rect.left, y = LParamY(lParam) - record->rect.top;
    const int i = HitTestElement(windowIndex, MAKELPARAM(x, y), nullptr);
    if (i > 0)
        DispatchElementMessage(windowIndex, i, hwnd, msg, wParam, lParam, 0);
}
