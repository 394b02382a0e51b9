#include "engine/text_conversion.h"

#include <cstring>

ByteSet TextToUtf16(const Text& text, UINT codePage)
{
    const int units = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 0)
        return {};
    ByteSet bytes(size_t(units) * 2, 0);
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, reinterpret_cast<wchar_t*>(bytes.data()), units);
    return bytes;
}

Text Utf16ToText(const ByteSet& utf16, UINT codePage)
{
    // A set without a terminating zero character would be read past its end.
    bool terminated = false;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
        if (utf16[i] == 0 && utf16[i + 1] == 0) {
            terminated = true;
            break;
        }
    if (!terminated)
        return {};
    return WideToText(reinterpret_cast<const wchar_t*>(utf16.data()), codePage);
}

std::wstring TextToWide(const Text& text, UINT codePage)
{
    const int units = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, &wide[0], units);
    wide.resize(size_t(units) - 1);
    return wide;
}

Text WideToText(const wchar_t* wide, UINT codePage)
{
    if (!wide)
        return {};
    const int bytes = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    Text text(size_t(bytes), ' ');
    WideCharToMultiByte(codePage, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
}
