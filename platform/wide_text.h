// The program's one conversion between its ANSI texts and the UTF-16 strings that the wide
// Win32, COM and GDI+ interfaces take. Every caller uses the ANSI code page except the
// forms block's reader, which passes its own.
#pragma once

#include <windows.h>

#include <string>

#include "platform/types.h"

// A Text ends at its first zero byte, so the conversion stops there; the result holds no
// terminating zero. A text the conversion rejects gives an empty string.
std::wstring AnsiToWide(const Text& text, UINT codePage = CP_ACP);
// length -1: up to the terminating zero. The result is cut at its first zero byte.
Text WideToAnsi(const wchar_t* text, int length = -1, UINT codePage = CP_ACP);
inline Text WideToAnsi(const std::wstring& text, UINT codePage = CP_ACP)
{
    return WideToAnsi(text.data(), static_cast<int>(text.size()), codePage);
}
