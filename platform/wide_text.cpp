#include "platform/wide_text.h"

#include <windows.h>

std::wstring AnsiToWide(const Text& text)
{
    if (text.empty())
        return std::wstring();
    int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (chars <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], chars);
    return result;
}

Text WideToAnsi(const wchar_t* text, int length)
{
    if (!text || length == 0)
        return Text();
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return Text();
    Text result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &result[0], bytes, nullptr, nullptr);
    return Text(result.c_str());
}
