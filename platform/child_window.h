// Placement of a child window in its parent's client pixels, as units read and write it.
#pragma once

#include <windows.h>

inline void SetChildWindowBounds(HWND window, const RECT& rect)
{
    if (window)
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

inline RECT ChildWindowBounds(HWND window)
{
    RECT rect = {};
    if (!window)
        return rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
