// The one way the program registers a window class: the forms, the runtime's panel, the
// web view's host window and the engine's class all go through here.
#pragma once

#include <windows.h>

#include "platform/types.h"

struct WindowClassSpec {
    Text name;  // ANSI; for a wide class, converted with the ANSI code page
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;  // null: the arrow
    HBRUSH background = nullptr;
    bool wide = false;  // RegisterClassExW: the class's windows get UTF-16 messages
};

// Registers the class in the program's module. Returns the class atom, or 0 with
// GetLastError telling why (ERROR_CLASS_ALREADY_EXISTS when the name is taken).
ATOM RegisterWindowClassOnce(const WindowClassSpec& spec);

// True when the class is there afterwards: registered now or already before.
bool EnsureWindowClass(const WindowClassSpec& spec);
