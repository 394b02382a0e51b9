// The program's texts are 8-bit ANSI (code page 936); GDI+ and the theme functions take
// UTF-16, converted with the ANSI code page. The engine's conversions are its names for the
// platform's one conversion (platform/wide_text.h).
#pragma once

#include <windows.h>

#include <string>

#include "platform/types.h"
#include "platform/wide_text.h"

// UTF-16LE bytes including the terminating zero character; an empty text gives two zero
// bytes, a text the conversion rejects an empty byte set.
ByteSet TextToUtf16(const Text& text, UINT codePage = CP_ACP);
// bytes must hold a terminating zero character; the text ends at its first zero byte.
Text Utf16ToText(const ByteSet& utf16, UINT codePage = CP_ACP);

// The same conversions on wide strings, for the engine's own GDI+ calls.
inline std::wstring TextToWide(const Text& text, UINT codePage = CP_ACP)
{
    return AnsiToWide(text, codePage);
}
inline Text WideToText(const wchar_t* wide, UINT codePage = CP_ACP)
{
    return WideToAnsi(wide, -1, codePage);
}
