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

// A GIF89a of 4 x 4 pixels whose frames are solid colours from a four-colour palette,
// each with its delay in hundredths of a second. The pixel data is LZW with a clear code
// after every two pixels, which keeps every code three bits wide.
inline ByteSet AnimatedGif(const std::vector<std::pair<int, int>>& frames)
{
    ByteSet gif = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0xF1, 0, 0};
    const unsigned char palette[12] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    gif.insert(gif.end(), palette, palette + 12);
    const unsigned char loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    gif.insert(gif.end(), loop, loop + sizeof loop);
    for (const auto& frame : frames) {
        const int colour = frame.first, delay = frame.second;
        const unsigned char control[] = {0x21, 0xF9, 4, 0, (unsigned char)(delay & 0xFF), (unsigned char)(delay >> 8),
                                         0,    0};
        gif.insert(gif.end(), control, control + sizeof control);
        const unsigned char descriptor[] = {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0};
        gif.insert(gif.end(), descriptor, descriptor + sizeof descriptor);
        std::vector<int> codes;
        for (int i = 0; i < 16; i += 2) {
            codes.push_back(4);  // clear
            codes.push_back(colour);
            codes.push_back(colour);
        }
        codes.push_back(5);  // end
        ByteSet data;
        uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            bits |= uint32_t(code) << count;
            count += 3;
            while (count >= 8) {
                data.push_back(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.push_back(bits & 0xFF);
        gif.push_back(2);  // minimum code size
        gif.push_back((unsigned char)data.size());
        gif.insert(gif.end(), data.begin(), data.end());
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    return gif;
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
