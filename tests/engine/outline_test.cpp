// Outlines of rectangles and rounded rectangles large enough to be stroked in pieces,
// read back from a buffer: every pixel of an outline is blended once, the pixels where the
// pieces join included.
#include "tests/engine/engine_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/back_buffer.h"
#include "engine/drawing.h"

namespace {

constexpr uint32_t GREY = 0x80;  // the opaque grey every outline is drawn over

// One blend of argb over the opaque grey, channel by channel.
int BlendedOnce(uint32_t argb, int shift)
{
    const double alpha = argb >> 24, channel = (argb >> shift) & 0xFF;
    return int(channel * alpha / 255 + GREY * (255 - alpha) / 255 + 0.5);
}

struct Point {
    int x, y;
};

}  // namespace

TEST(Outline, EveryPixelOfALargeOutlineIsBlendedOnce)
{
    struct Case {
        const char* what;
        RectF rect;
        float diameter;  // 0: a square outline
        uint32_t argb;
    };
    // The window frame's lines round a 300 x 200 window: outer and inner, rounded and square.
    const Case cases[] = {
        {"rounded outer", {5, 5, 290, 190}, 6, 0x78000000},
        {"rounded inner", {6, 6, 288, 188}, 4, 0x46FFFFFF},
        {"square outer", {5, 5, 290, 190}, 0, 0x6E000000},
        {"square inner", {6, 6, 288, 188}, 0, 0x46FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackBuffer buffer;
        ASSERT_TRUE(buffer.Create(nullptr, 300, 200));
        buffer.Clear(0xFF000000 | GREY << 16 | GREY << 8 | GREY);
        if (c.diameter > 0)
            DrawRoundRect(buffer.Graphics(), c.rect, c.diameter, std::nullopt, c.argb);
        else
            DrawFrameRect(buffer.Graphics(), c.rect, c.argb);
        buffer.Flush();

        const int x = int(c.rect.x), y = int(c.rect.y), right = x + int(c.rect.width) - 1,
                  bottom = y + int(c.rect.height) - 1, r = int(c.diameter / 2);
        // Where the straight pieces meet the corners, and the middle of each side.
        std::vector<Point> joins = {{x + r, y},      {right - r, y},  {right, y + r}, {right, bottom - r},
                                    {right - r, bottom}, {x + r, bottom}, {x, bottom - r}, {x, y + r},
                                    {150, y},        {right, 100},    {150, bottom},  {x, 100}};
        for (const Point& p : joins) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const uint32_t pixel = buffer.PixelAt(p.x, p.y);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(engine_test::Channel(pixel, shift), BlendedOnce(c.argb, shift), 1)
                    << engine_test::Hex(pixel);
        }
        // Nowhere is the grey taken further than one blend takes it.
        const int once = BlendedOnce(c.argb, 0);
        const int lowest = std::min<int>(once, GREY) - 1, highest = std::max<int>(once, GREY) + 1;
        int beyond = 0;
        for (int row = 0; row < 200; ++row)
            for (int column = 0; column < 300; ++column) {
                const int blue = engine_test::Channel(buffer.PixelAt(column, row), 0);
                if (blue < lowest || blue > highest) {
                    ADD_FAILURE() << "blended twice at " << column << "," << row << ": " << blue;
                    if (++beyond == 8)
                        return;
                }
            }
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
