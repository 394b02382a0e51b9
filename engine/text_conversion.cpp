#include "engine/text_conversion.h"

#include <cstring>

ByteSet TextToUtf16(const Text& text, UINT codePage)
{
    const std::wstring wide = AnsiToWide(text, codePage);
    // Only a text the conversion rejects gives nothing for something.
    if (wide.empty() && !text.empty() && text[0] != '\0')
        return {};
    ByteSet bytes((wide.size() + 1) * sizeof(wchar_t), 0);
    if (!wide.empty())
        std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(wchar_t));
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
    return WideToAnsi(reinterpret_cast<const wchar_t*>(utf16.data()), -1, codePage);
}
