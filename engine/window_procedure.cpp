#include <cstring>

#include "engine/caption_layout.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

namespace {
constexpr int DOUBLE_CLICK_CAPTION_ROWS = 25;

// Under Wine a caption press while the left button is up starts a move that follows the
// pointer until the next click: the system menu's next click only ends the move, and
// without a window manager the loop outlives a Close chosen by key, windowless. The press
// is made only while the button is down.
void PressCaptionIfButtonDown(HWND hwnd)
{
    if (GetKeyState(VK_LBUTTON) < 0)
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}
}  // namespace

LRESULT CALLBACK UiWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UiWindow* window = FindUiWindow(hwnd);
    if (!window || !window->prevWndProc)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Nothing may throw through the system's dispatcher: a callback that does ends here.
    try {
        return window->HandleMessage(hwnd, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// The hook has the first say: with any result but -1 the previous procedure does not see the
// message.
LRESULT UiWindow::PassOn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC previous)
{
    if (messageHook) {
        const LRESULT r = messageHook(hwnd, msg, wParam, lParam);
        if (r != -1)
            return r;
    }
    return previous ? CallWindowProcA(previous, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// For messages the engine settles itself: the hook may replace the result, but the previous
// procedure is not called either way.
LRESULT UiWindow::HookOrFixed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT fixedResult)
{
    if (messageHook) {
        const LRESULT r = messageHook(hwnd, msg, wParam, lParam);
        if (r != -1)
            return r;
    }
    return fixedResult;
}

void UiWindow::OpenSystemMenu(HWND hwnd, LPARAM lParam)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    const RECT rect = record->rect;
    PressCaptionIfButtonDown(hwnd);
    TrackPopupMenu(systemMenu, 0, rect.left + LParamX(lParam) + 5, rect.top + LParamY(lParam) + 10, 0, hwnd, nullptr);
    PressCaptionIfButtonDown(hwnd);
}

void UiWindow::OnLeftPress(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    int i = 0;
    DispatchMouse(hwnd, WM_LBUTTONDOWN, wParam, lParam, &i);
    if (!StillSkins(hwnd))
        return;
    // The mark is in wParam when WM_LBUTTONDBLCLK was replayed as a press, so this second press
    // raises onDoubleClick in place of onLeftDown.
    if (i != 0 && wParam == WPARAM(UI_INPUT_MARK)) {
        DispatchElementMessage(windowIndex, i, hwnd, WM_LBUTTONDBLCLK, UI_INPUT_MARK, lParam, 1);
        if (StillSkins(hwnd))
            RaiseElementEvent(onDoubleClick, hwnd, i);
    } else if (i != 0) {
        RaiseElementEvent(onLeftDown, hwnd, i);
    } else if (wParam == WPARAM(UI_INPUT_MARK) && LParamY(lParam) < DOUBLE_CLICK_CAPTION_ROWS &&
               (captionStyle & CAPTION_MAXIMIZE)) {
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        // Posted, not sent, so the window changes size only after this handler has returned.
        PostMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
}

LRESULT UiWindow::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = Record();
    const WNDPROC previous = prevWndProc;
    switch (msg) {
    case WM_DESTROY:
        trackingMouseLeave = 0;
        Destroy(hwnd);
        return PassOn(hwnd, msg, wParam, lParam, previous);
    case WM_MOVE:
    case WM_EXITSIZEMOVE:
        if (record)
            GetWindowRect(hwnd, &record->rect);
        break;
    case WM_SIZE:
        if (record)
            GetWindowRect(hwnd, &record->rect);
        OnSize(hwnd, LParamX(lParam), LParamY(lParam));
        return HookOrFixed(hwnd, msg, wParam, lParam, 0);
    case WM_ACTIVATE:
        // wParam's high word carries the minimised state; only the low word says what happened.
        if (focusedIndex != 0) {
            const int focused = focusedIndex;
            if (LOWORD(wParam) == WA_INACTIVE) {
                DispatchElementMessage(windowIndex, focused, hwnd, WM_PAINT, 0, PAINT_REASON_FOCUS_LOST, 1);
                if (StillSkins(hwnd))
                    RaiseElementEvent(onBlur, hwnd, focused);
            } else {
                DispatchElementMessage(windowIndex, focused, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
                if (StillSkins(hwnd))
                    RaiseElementEvent(onFocus, hwnd, focused);
            }
        }
        break;
    case WM_KILLFOCUS:
        if (focusedIndex != 0 && GetActiveWindow() == hwnd) {
            ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
            if (focused && focused->object && !focused->object->Disabled())
                MoveFocus(hwnd, 0, FocusReason::SystemFocusLost);
        }
        break;
    case WM_SETTEXT: {
        // A null text is a legal way to clear the caption.
        const char* text = reinterpret_cast<const char*>(lParam);
        DrawCaptionText(text ? Text(text) : Text(), true, true);
        break;
    }
    case WM_PAINT:
        if (record)
            PaintFromBackBuffer(hwnd, record->composeDc);
        else
            ValidateRect(hwnd, nullptr);
        return HookOrFixed(hwnd, msg, wParam, lParam, 0);
    case WM_PRINTCLIENT:
        // A see-through child asks for the picture beneath it.
        if (record) {
            RECT client{};
            GetClientRect(hwnd, &client);
            BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, client.right, client.bottom, record->composeDc, 0, 0, SRCCOPY);
            return HookOrFixed(hwnd, msg, wParam, lParam, 0);
        }
        break;
    case WM_CLOSE:
        if (closeAnimation != CLOSE_ANIM_NONE)
            PlayCloseAnimation(windowIndex, closeAnimation);
        break;
    case WM_GETMINMAXINFO: {
        if (record)
            GetWindowRect(hwnd, &record->rect);
        WorkArea area;
        GetWorkArea(area);
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            info->ptMaxSize = POINT{area.width, area.height - 1};
            info->ptMaxPosition = POINT{area.left, area.top};
            info->ptMinTrackSize = POINT{MinimumTrackWidth(int(captionButtons.size()), captionStyle), 40};
        }
        return HookOrFixed(hwnd, msg, wParam, lParam, 0);
    }
    case WM_WINDOWPOSCHANGING: {
        WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && ApplyPlacementRule(*pos, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)))
            return HookOrFixed(hwnd, msg, wParam, lParam, 0);
        break;
    }
    case WM_NCCALCSIZE:
        if (wParam == 1)
            return 1;
        break;
    case WM_NCACTIVATE:
        if (wParam == 0)
            return 1;
        if (!IsIconic(hwnd))
            return 0;
        break;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, int(wParam), lParam);
        break;
    case WM_KEYUP:
        OnKeyUp(hwnd, int(wParam), lParam);
        break;
    case WM_CHAR:
        OnChar(hwnd, int(wParam), lParam);
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(hwnd, int(wParam));
        break;
    case WM_COMMAND:
        SendMessageA(hwnd, WM_SYSCOMMAND, wParam, 0);
        break;
    case WM_TIMER:
        // The pointer check is the engine's own: nobody else knows its timer.
        if (wParam == POINTER_CHECK_TIMER_ID) {
            CheckPointer(hwnd);
            return 0;
        }
        OnTimer(hwnd, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (!(trackingMouseLeave & 1))
            trackingMouseLeave = TrackMouseLeave(hwnd, TME_LEAVE);
        DispatchMouse(hwnd, msg, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        OnLeftPress(hwnd, wParam, lParam);
        break;
    case WM_LBUTTONUP: {
        int i = 0;
        DispatchMouse(hwnd, msg, wParam, lParam, &i);
        if (i != 0 && StillSkins(hwnd))
            RaiseElementEvent(onLeftUp, hwnd, i);
        break;
    }
    case WM_LBUTTONDBLCLK:
        SendMessageA(hwnd, WM_LBUTTONDOWN, UI_INPUT_MARK, lParam);
        return 0;
    case WM_RBUTTONDOWN: {
        int i = 0;
        DispatchMouse(hwnd, msg, wParam, lParam, &i);
        if (i != 0 && StillSkins(hwnd)) {
            ElementRecord* element = GetElementRecord(windowIndex, i);
            if (element && iconElement.Id() != 0 && element->id == iconElement.Id())
                OpenSystemMenu(hwnd, lParam);
            if (StillSkins(hwnd))
                RaiseElementEvent(onRightDown, hwnd, i);
        }
        break;
    }
    case WM_RBUTTONUP: {
        int i = 0;
        DispatchMouse(hwnd, msg, wParam, lParam, &i);
        if (i != 0 && StillSkins(hwnd))
            RaiseElementEvent(onRightUp, hwnd, i);
        break;
    }
    case WM_MOUSEWHEEL:
        OnMouseWheel(hwnd, msg, wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        trackingMouseLeave = 0;
        LeaveHoveredElement(hwnd);
        // A press lasts while the left button is down: the pointer may come back and the
        // release over the element still clicks. A press whose release this thread has
        // seen already ends here; one released over another window ends on the pointer
        // check or the next move.
        if (!LeftButtonDownByMessages())
            EndPress(hwnd);
        if (!StillSkins(hwnd))
            break;
        ReleaseCapture();
        break;
    case WM_CAPTURECHANGED:
        // The capture went elsewhere (another window took it, or a menu or move loop
        // began); as for the leave, the press ends only with the left button up.
        if (reinterpret_cast<HWND>(lParam) != hwnd && !LeftButtonDownByMessages())
            EndPress(hwnd);
        break;
    case UIM_SET_ACCESS_KEY:
        return SetAccessKey(int(wParam), int(lParam));
    case UIM_GET_SKIN_IMAGE:
        return reinterpret_cast<LRESULT>(skinImage.Handle());
    case UIM_GET_BACK_COLOR:
        return LRESULT(backColor);
    default:
        break;
    }
    // A callback may have taken the skin away (or ended the window) meanwhile.
    if (!StillSkins(hwnd))
        return previous ? CallWindowProcA(previous, hwnd, msg, wParam, lParam)
                        : DefWindowProcA(hwnd, msg, wParam, lParam);
    return PassOn(hwnd, msg, wParam, lParam, prevWndProc);
}

bool GetWorkArea(WorkArea& area)
{
    RECT rect{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0))
        return false;
    area = WorkArea{rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1};
    return true;
}

int MinimumTrackWidth(int buttonCount, int captionStyle)
{
    return CAPTION_BUTTON_WIDTH * buttonCount + ((captionStyle & CAPTION_CLOSE) ? CAPTION_CLOSE_EXTRA : 0) + 40;
}

bool ApplyPlacementRule(WINDOWPOS& pos, int screenWidth, int screenHeight)
{
    // As a short the flags are negative when bit 15 is set: 0x8040, that bit with SWP_SHOWWINDOW,
    // applies the rule; 0x8042 adds SWP_NOMOVE and does not.
    const short flags = static_cast<short>(pos.flags & 0xFFFF);
    if (!(flags < 0 && !(pos.flags & SWP_NOMOVE) && (pos.flags & SWP_SHOWWINDOW)))
        return false;
    // Right-aligned and just below the last screen row: a window 300 wide on 1920 x 1080 goes to x
    // = 1620, y = 1080.
    pos.x = screenWidth - pos.cx;
    pos.y = screenHeight;
    return true;
}

BOOL TrackMouseLeave(HWND hwnd, DWORD flags)
{
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = flags;
    track.hwndTrack = hwnd;
    track.dwHoverTime = 0;
    return TrackMouseEvent(&track);
}

void PaintFromBackBuffer(HWND hwnd, HDC composeDc)
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region. Window and buffer share coordinates, so rcPaint
    // serves as both source and target of the copy.
    HDC dc = BeginPaint(hwnd, &paint);
    const RECT& r = paint.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, composeDc, r.left, r.top, SRCCOPY);
    EndPaint(hwnd, &paint);
}
