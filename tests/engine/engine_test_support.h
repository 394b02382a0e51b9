// Shared by the engine's test programs: the started engine, a real top-level window to
// skin, pictures encoded on the spot, and pixel comparisons with a tolerance.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_startup.h"
#include "platform/gdiplus_api.h"
#include "platform/handles.h"
#include "platform/types.h"
#include "tests/support/encode_picture.h"
#include "tests/support/test_window.h"

namespace engine_test {

// Starts the engine once per test program (as the program's start routine does).
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CreateWindowRegistry();
        InitUiEngine();
    }
};

inline uint32_t Rgb(uint32_t argb)
{
    return argb & 0xFFFFFF;
}
inline int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// True when the colour channels of a pixel (premultiplied or not) are within tolerance of rgb (0xRRGGBB).
inline bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 4)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(pixel, shift) - Channel(rgb, shift)) > tolerance)
            return false;
    return true;
}

inline std::string Hex(uint32_t value)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%08X", unsigned(value));
    return buffer;
}

#define EXPECT_PIXEL_NEAR(pixel, rgb)                                                                                  \
    EXPECT_TRUE(engine_test::Near((pixel), (rgb)))                                                                     \
        << "pixel " << engine_test::Hex(pixel) << " expected about " << engine_test::Hex(rgb)

using test_support::BmpEncoder;
using test_support::EncodePicture;
using test_support::GifEncoder;
using test_support::JpegEncoder;
using test_support::PngEncoder;

// The skin fixture: four opaque quadrants, red top-left, green top-right, blue
// bottom-left, yellow bottom-right, so that placement can be read back exactly.
constexpr uint32_t QUAD_TL = 0xFF0000, QUAD_TR = 0x00FF00, QUAD_BL = 0x0000FF, QUAD_BR = 0xFFFF00;
inline ByteSet QuadrantSkin(int width, int height)
{
    return EncodePicture(width, height, [=](int x, int y) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        return 0xFF000000u | (bottom ? (right ? QUAD_BR : QUAD_BL) : (right ? QUAD_TR : QUAD_TL));
    });
}

// A plain top-level window of the test's own class, the kind the form runtime makes.
class TestWindow : public test_support::TestWindow {
public:
    explicit TestWindow(int width = 400, int height = 300, DWORD style = WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                        const char* title = "Kestow")
        : test_support::TestWindow(test_support::TestWindowSpec{width, height, style, 0, title})
    {
    }
};

using test_support::PumpMessages;

}  // namespace engine_test
