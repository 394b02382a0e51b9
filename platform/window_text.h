// A window's text, whatever its length.
#pragma once

#include <windows.h>

#include "platform/types.h"

// The window's text in the ANSI code page; empty for no window or no text.
Text ReadWindowText(HWND hwnd);
