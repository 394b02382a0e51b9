// Conversion between the program's ANSI texts and the UTF-16 strings that the wide
// Win32 and COM interfaces take, in the ANSI code page.
#pragma once

#include <string>

#include "platform/types.h"

std::wstring AnsiToWide(const Text& text);
// length -1: up to the terminating zero. A Text ends at its first zero byte, so the
// result is cut there too.
Text WideToAnsi(const wchar_t* text, int length = -1);
inline Text WideToAnsi(const std::wstring& text)
{
    return WideToAnsi(text.data(), static_cast<int>(text.size()));
}
