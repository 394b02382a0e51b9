/*
 * Drives the window's timers: fade-in ticks blend the composed picture onto the window with rising
 * alpha, and element timers reach their element as WM_TIMER. Redraw sets inputLock and starts the
 * fade; the tick that finds fadeAlpha at 255 or more releases the lock.
 */
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

void UiWindow::OnTimer(HWND hwnd, UINT_PTR id, LPARAM lParam)
{
    // This comes before the inputLock test because the lock is held throughout the fade, and the
    // fade's own ticks must still get through.
    if (id == UI_FADE_TIMER_ID) {
        OnFadeInTick(hwnd);
        return;
    }
    if (inputLock)
        return;
    const int elementId = ElementIdFromTimer(id);
    if (elementId == 0)
        return;
    const int index = FindElementIndex(windowIndex, elementId);
    if (index == 0) {
        // Its element is gone; the timer has nothing left to drive.
        KillTimer(hwnd, id);
        return;
    }
    DispatchElementMessage(windowIndex, index, hwnd, WM_TIMER, id, lParam, 1);
}

void UiWindow::OnFadeInTick(HWND hwnd)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    const int cx = size.cx, cy = size.cy;
    HDC target = record->windowDc;
    if (record->alpha != -1) {
        target = record->layeredDc;
        // This shows the blend made by the previous tick, so the final blend reaches the screen on
        // the tick that ends the fade.
        PresentLayeredWindow(hwnd, record->layeredDc, cx, cy);
    }
    if (fadeAlpha >= 255) {
        inputLock = 0;
        KillTimer(hwnd, UI_FADE_TIMER_ID);
        fadeAlpha = 0;
        return;
    }
    fadeAlpha += FADE_ALPHA_STEP;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(fadeAlpha > 255 ? 255 : fadeAlpha), 0};
    AlphaBlend(target, 0, 0, cx, cy, record->composeDc, 0, 0, cx, cy, blend);
}
