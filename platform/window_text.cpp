#include "platform/window_text.h"

#include <algorithm>

Text ReadWindowText(HWND hwnd)
{
    int length = GetWindowTextLengthA(hwnd);
    if (length <= 0)
        return Text();
    // The length is an upper bound (DBCS texts can report more than they hold).
    Text text(static_cast<size_t>(length) + 1, '\0');
    length = GetWindowTextA(hwnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}
