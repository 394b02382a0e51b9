// The kept text picture lays down the same pixels as drawing the text straight into the
// target, for the plain text, the shadows and the glow, and draws anew when the text or
// its colour changes.
#include "tests/engine/engine_test_support.h"

#include "engine/back_buffer.h"
#include "engine/drawing.h"
#include "engine/element_text.h"
#include "engine/text_layer.h"

namespace {

using namespace engine_test;

constexpr int W = 320, H = 48;

void Background(BackBuffer& buffer)
{
    buffer.Create(nullptr, W, H);
    FillLinearGradient(buffer.Graphics(), MakeRectF(0, 0, W + 1, H + 1), 0xFF203040, 0xFFE0C0A0);
    buffer.Flush();
}

int DifferingPixels(const BackBuffer& a, const BackBuffer& b, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int shift : {24, 16, 8, 0})
                if (std::abs(Channel(a.PixelAt(x, y), shift) - Channel(b.PixelAt(x, y), shift)) > tolerance) {
                    ++differing;
                    break;
                }
    return differing;
}

TEST(TextLayer, LaysDownWhatDrawingStraightIntoTheTargetWould)
{
    const RectF rect = MakeRectF(12.5f, 9, 280, 26);
    const Text text = "Kestow - 新选项卡";
    for (int effect : {TEXT_EFFECT_NONE, TEXT_EFFECT_SHADOW_UP_LEFT, TEXT_EFFECT_SHADOW_DOWN_RIGHT, TEXT_EFFECT_GLOW}) {
        SCOPED_TRACE(effect);
        BackBuffer straight, first, kept;
        Background(straight);
        Background(first);
        Background(kept);
        DrawElementText(rect, straight.Graphics(), text, DefaultFont, 0xE1FFFFFF, 3, 3, 0, 0, effect, std::nullopt,
                        straight.Dc());
        TextLayer layer;
        layer.Draw(first, rect, text, DefaultFont, 0xE1FFFFFF, 3, 3, 0, 0, effect);
        layer.Draw(kept, rect, text, DefaultFont, 0xE1FFFFFF, 3, 3, 0, 0, effect);
        straight.Flush();
        first.Flush();
        kept.Flush();
        BackBuffer untouched;
        Background(untouched);
        ASSERT_GT(DifferingPixels(straight, untouched, 8), 100) << "the text was drawn";
        // Laying translucent glow and text over each other first and then over the target
        // rounds differently from laying each over the target: a few levels at most.
        EXPECT_EQ(DifferingPixels(straight, first, 3), 0);
        EXPECT_EQ(DifferingPixels(straight, kept, 3), 0);
    }
}

TEST(TextLayer, NewTextOrColourIsDrawnAnew)
{
    const RectF rect = MakeRectF(10, 10, 280, 24);
    TextLayer layer;
    BackBuffer a, b, expected;
    Background(a);
    layer.Draw(a, rect, "Kestow", DefaultFont, 0xE1000000, 3, 3, 0, 0, TEXT_EFFECT_GLOW);
    struct Case {
        const char* text;
        Argb colour;
    };
    for (const Case& c : {Case{"About", 0xE1000000}, Case{"About", 0xE1FFFFFF}}) {
        SCOPED_TRACE(c.text);
        Background(b);
        Background(expected);
        layer.Draw(b, rect, c.text, DefaultFont, c.colour, 3, 3, 0, 0, TEXT_EFFECT_GLOW);
        DrawElementText(rect, expected.Graphics(), c.text, DefaultFont, c.colour, 3, 3, 0, 0, TEXT_EFFECT_GLOW,
                        std::nullopt, expected.Dc());
        b.Flush();
        expected.Flush();
        EXPECT_EQ(DifferingPixels(b, expected, 3), 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
