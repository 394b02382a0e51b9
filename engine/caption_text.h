// The window title: drawn through the visual style's glowing text where the system has
// it, otherwise (and whenever the theme fails) with GDI+.
#pragma once

#include <windows.h>

#include "engine/geometry.h"
#include "platform/types.h"

// The theme functions the glowing title needs, looked up in the theme library at run time
// (a system without the library or without DrawThemeTextEx leaves them null). Tests may
// put their own in place.
struct ThemeTextFunctions {
    using OpenFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
    using DrawFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, RECT*, const void*);
    using CloseFn = HRESULT(WINAPI*)(HANDLE);
    OpenFn openThemeData = nullptr;
    DrawFn drawThemeTextEx = nullptr;
    CloseFn closeThemeData = nullptr;
    bool Complete() const { return openThemeData && drawThemeTextEx && closeThemeData; }
};
ThemeTextFunctions& BoundThemeTextFunctions();

// The options record DrawThemeTextEx takes (64 bytes).
struct ThemeTextOptions {
    DWORD dwSize;
    DWORD dwFlags;
    COLORREF crText, crBorder, crShadow;
    int iTextShadowType;
    POINT ptShadowOffset;
    int iBorderSize, iFontPropId, iColorPropId, iStateId;
    BOOL fApplyOverlay;
    int iGlowSize;
    void* pfnDrawTextCallback;
    LPARAM lParam;
};
constexpr DWORD THEME_TEXT_GLOWSIZE = 0x800;
constexpr DWORD THEME_TEXT_COMPOSITED = 0x2000;
constexpr int THEME_PART_TEXT_LABEL = 8;

// Draws text glowing into rect of dc through the "TextStyle" class of the window's theme;
// false, with nothing drawn, when the theme or its functions are missing or it fails.
bool DrawThemeGlowText(HWND window, HDC dc, const Text& text, const RectF& rect, int glowSize = 5);
