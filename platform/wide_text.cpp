/*
 * Both directions call the converter twice: once to measure, once to fill a string of that size.
 */
#include "platform/wide_text.h"

#include <cstring>

std::wstring AnsiToWide(const Text& text, UINT codePage)
{
    const int length = static_cast<int>(std::strlen(text.c_str()));
    // A zero length is an error to MultiByteToWideChar, so empty text returns first.
    if (length == 0)
        return std::wstring();
    const int chars = MultiByteToWideChar(codePage, 0, text.c_str(), length, nullptr, 0);
    if (chars <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), length, &result[0], chars);
    return result;
}

Text WideToAnsi(const wchar_t* text, int length, UINT codePage)
{
    if (!text || length == 0)
        return Text();
    const int bytes = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return Text();
    Text result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text, length, &result[0], bytes, nullptr, nullptr);
    // With length -1, bytes counts the terminating zero: L"ab" gives 3, and c_str() cuts the
    // result to 2.
    return Text(result.c_str());
}
