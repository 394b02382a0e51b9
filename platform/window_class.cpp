/*
 * Fills a class record from a WindowClassSpec and registers it through the wide or ANSI call, as
 * the spec's flag says.
 */
#include "platform/window_class.h"

#include "platform/wide_text.h"

namespace {

// WNDCLASSEXA and WNDCLASSEXW differ only in the type of the name.
template <typename WindowClass, typename Char>
WindowClass ClassRecord(const WindowClassSpec& spec, const Char* name)
{
    WindowClass wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = spec.style;
    wc.lpfnWndProc = spec.procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = spec.icon;
    wc.hCursor = spec.cursor ? spec.cursor : LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = spec.background;
    wc.lpszClassName = name;
    return wc;
}

}  // namespace

ATOM RegisterWindowClassOnce(const WindowClassSpec& spec)
{
    if (spec.wide) {
        // The record only points at this string, so it must live until RegisterClassExW returns.
        const std::wstring name = AnsiToWide(spec.name);
        const WNDCLASSEXW wc = ClassRecord<WNDCLASSEXW>(spec, name.c_str());
        return RegisterClassExW(&wc);
    }
    const WNDCLASSEXA wc = ClassRecord<WNDCLASSEXA>(spec, spec.name.c_str());
    return RegisterClassExA(&wc);
}

bool EnsureWindowClass(const WindowClassSpec& spec)
{
    // The last error means something only after a zero atom; a taken name passes whatever
    // procedure that class has.
    return RegisterWindowClassOnce(spec) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
