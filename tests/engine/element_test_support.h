// Shared by the element tests: a skinned window over a skin of one plain colour, so that
// what an element draws can be told from the background pixel by pixel.
#pragma once

#include "tests/engine/engine_test_support.h"

#include "engine/ui_window.h"

namespace engine_test {

inline ByteSet PlainSkin(int width, int height, uint32_t argb)
{
    return EncodePicture(width, height, [=](int, int) { return argb; });
}

struct PlainWindow {
    explicit PlainWindow(uint32_t rgb = 0x808080, int width = 400, int height = 300, int frameStyle = FRAME_SQUARE,
                         std::optional<int> captionStyle = 0)
        : window(width, height)
    {
        created =
            ui.Create(window.hwnd, PlainSkin(width, height, 0xFF000000u | rgb),
                      rgb >> 16 | (rgb & 0xFF00) | (rgb & 0xFF) << 16, captionStyle, -1, 0, frameStyle, 1, 0, 0, 0);
    }
    uint32_t Compose(int x, int y) const { return ui.composeBuffer.PixelAt(x, y) & 0xFFFFFF; }
    uint32_t Background(int x, int y) const { return ui.backgroundBuffer.PixelAt(x, y) & 0xFFFFFF; }
    HWND Hwnd() const { return window.hwnd; }
    TestWindow window;
    UiWindow ui;
    bool created = false;
};

// The grey level of a pixel (its green channel).
inline int Grey(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}

// A grey background of level g under a colour of level c at alpha a.
inline int Over(int g, int c, int a)
{
    return int(g + (c - g) * a / 255.0 + 0.5);
}

}  // namespace engine_test
