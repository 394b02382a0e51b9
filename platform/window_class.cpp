#include "platform/window_class.h"

#include "platform/wide_text.h"

ATOM RegisterWindowClassOnce(const WindowClassSpec& spec)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    HCURSOR cursor = spec.cursor ? spec.cursor : LoadCursor(nullptr, IDC_ARROW);
    if (spec.wide) {
        const std::wstring name = AnsiToWide(spec.name);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = spec.style;
        wc.lpfnWndProc = spec.procedure;
        wc.hInstance = module;
        wc.hIcon = spec.icon;
        wc.hCursor = cursor;
        wc.hbrBackground = spec.background;
        wc.lpszClassName = name.c_str();
        return RegisterClassExW(&wc);
    }
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = spec.style;
    wc.lpfnWndProc = spec.procedure;
    wc.hInstance = module;
    wc.hIcon = spec.icon;
    wc.hCursor = cursor;
    wc.hbrBackground = spec.background;
    wc.lpszClassName = spec.name.c_str();
    return RegisterClassExA(&wc);
}

bool EnsureWindowClass(const WindowClassSpec& spec)
{
    return RegisterWindowClassOnce(spec) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
