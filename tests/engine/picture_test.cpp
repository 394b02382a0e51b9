// The picture element: still and animated pictures read back from the compose buffer,
// the frame chain on the element timer, playing and stopping, new images, icons, and
// GIFs whose later frames are damaged.
#include "tests/engine/element_test_support.h"

#include <vector>

#include "engine/drawing.h"
#include "engine/picture.h"

using engine_test::AnimatedGif;
using engine_test::EncodePicture;
using engine_test::PlainWindow;

namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

// The picture stands at (50, 50, 40, 40); its middle tells the frame on show.
uint32_t Middle(const PlainWindow& w)
{
    return w.Compose(70, 70);
}

void Tick(PlainWindow& w, const UiPicture& p)
{
    SendMessageA(w.Hwnd(), WM_TIMER, ElementTimerId(p.Id()), 0);
}

void Stain(PlainWindow& w)
{
    FillRectF(w.ui.Record()->composeGraphics, MakeRectF(60, 60, 21, 21), 0xFFFF00FF);
}

}  // namespace

TEST(Picture, AStillPictureIsScaledInAndShownAtOnce)
{
    PlainWindow w;
    UiPicture p;
    const ByteSet png = EncodePicture(4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_GT(p.Create(w.Hwnd(), 50, 50, 40, 40, png, false, false, 0), 0);
    EXPECT_EQ(p.FrameCount(), 0);
    EXPECT_PIXEL_NEAR(w.Compose(58, 70), RED);  // 4 pixels across stretched over 40
    EXPECT_PIXEL_NEAR(w.Compose(80, 70), BLUE);
    EXPECT_FALSE(KillTimer(w.Hwnd(), ElementTimerId(p.Id())));  // no fade, no frame timer
    // Set playing, a still picture keeps painting on every redraw.
    p.Playing(1);
    Stain(w);
    p.Redraw();
    EXPECT_PIXEL_NEAR(w.Compose(77, 70), BLUE);
    Stain(w);
    p.Redraw();
    EXPECT_PIXEL_NEAR(w.Compose(77, 70), BLUE);
    // A frame colour as border style draws a flat outline of that colour.
    UiPicture framed;
    framed.Create(w.Hwnd(), 150, 50, 40, 40, png, false, false, int(0xFF00FF00));
    EXPECT_PIXEL_NEAR(w.Compose(150, 70), GREEN);
}

TEST(Picture, FramesFollowEachOtherOnTheTimerAndWrap)
{
    PlainWindow w;
    UiPicture p;
    p.Create(w.Hwnd(), 50, 50, 40, 40, AnimatedGif({{0, 10}, {1, 0}, {2, 20}}), true, true);
    EXPECT_EQ(p.FrameCount(), 3);
    EXPECT_EQ(p.FrameDelays(), (std::vector<int>{10, 10, 20}));  // the zero delay became a tenth
    EXPECT_TRUE(p.FrameTimerRunning());
    EXPECT_PIXEL_NEAR(Middle(w), RED);
    // A paint while the chain runs draws nothing; the timer draws the next frame.
    Stain(w);
    p.Redraw();
    EXPECT_PIXEL_NEAR(Middle(w), 0xFF00FF);
    for (uint32_t colour : {GREEN, BLUE, RED, GREEN}) {
        Tick(w, p);
        EXPECT_PIXEL_NEAR(Middle(w), colour);
    }
    // Without fixZeroDelays a zero delay stays zero.
    UiPicture raw;
    raw.Create(w.Hwnd(), 150, 50, 40, 40, AnimatedGif({{0, 10}, {1, 0}, {2, 20}}), true, false);
    EXPECT_EQ(raw.FrameDelays(), (std::vector<int>{10, 0, 20}));
}

TEST(Picture, StoppingShowsTheFirstFrameAndRestartingPlaysAgain)
{
    PlainWindow w;
    UiPicture p;
    p.Create(w.Hwnd(), 50, 50, 40, 40, AnimatedGif({{0, 10}, {1, 10}, {2, 10}}), true);
    Tick(w, p);
    EXPECT_PIXEL_NEAR(Middle(w), GREEN);
    EXPECT_EQ(p.Playing(0), 0);
    EXPECT_PIXEL_NEAR(Middle(w), RED);
    EXPECT_FALSE(p.FrameTimerRunning());
    Tick(w, p);  // the one timer the stopped paint armed finds playing 0 and ends
    EXPECT_FALSE(KillTimer(w.Hwnd(), ElementTimerId(p.Id())));
    EXPECT_PIXEL_NEAR(Middle(w), RED);
    p.Playing(1);
    EXPECT_TRUE(p.FrameTimerRunning());
    Tick(w, p);
    EXPECT_PIXEL_NEAR(Middle(w), GREEN);
}

TEST(Picture, ANewImageKeepsTheRectangleAndBringsItsOwnDelays)
{
    PlainWindow w;
    UiPicture p;
    p.Create(w.Hwnd(), 50, 50, 40, 40, AnimatedGif({{0, 10}, {1, 30}}), true);
    ASSERT_EQ(p.FrameDelays().size(), 2u);
    p.SetImage(EncodePicture(10, 10, [](int, int) { return 0xFF0000FFu; }));
    EXPECT_EQ(p.Rect(), MakeRectF(50, 50, 40, 40));
    EXPECT_TRUE(p.FrameDelays().empty());  // the old picture's delays are gone
    EXPECT_EQ(p.FrameCount(), 0);
    EXPECT_PIXEL_NEAR(Middle(w), BLUE);
    EXPECT_PIXEL_NEAR(w.Compose(51, 51), BLUE);  // scaled into the old rectangle
    Tick(w, p);                                  // the old chain's tick finds a still picture
    EXPECT_FALSE(KillTimer(w.Hwnd(), ElementTimerId(p.Id())));
    p.SetImage(AnimatedGif({{2, 7}, {3, 8}, {0, 9}}), false);
    EXPECT_EQ(p.FrameDelays(), (std::vector<int>{7, 8, 9}));
    EXPECT_PIXEL_NEAR(Middle(w), BLUE);  // not redrawn
}

TEST(Picture, IconsKeepTheirAlphaAndNeverPlay)
{
    PlainWindow w(0x000000);
    // A 16 x 16 icon: left half opaque white, right half transparent.
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[size_t(y) * 16 + x] = x < 8 ? 0xFFFFFFFF : 0x00000000;
    UniqueGdiObject colour(CreateBitmap(16, 16, 1, 32, pixels.data()));
    std::vector<uint8_t> maskBits(16 * 2, 0);
    UniqueGdiObject mask(CreateBitmap(16, 16, 1, 1, maskBits.data()));
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    UiPicture p;
    ASSERT_GT(p.CreateFromHandle(w.Hwnd(), 50, 50, 16, 16, icon), 0);
    DestroyIcon(icon);
    EXPECT_EQ(p.Playing(), 0);
    EXPECT_PIXEL_NEAR(w.Compose(52, 58), 0xFFFFFF);
    EXPECT_PIXEL_NEAR(w.Compose(62, 58), 0x000000);
    // The window's own icon element has no image and never arms a timer.
    PlainWindow captioned(0x808080, 400, 300, FRAME_SQUARE, CAPTION_ICON | CAPTION_TEXT);
    ASSERT_TRUE(captioned.ui.iconElement.IsCreated());
    captioned.ui.iconElement.Redraw();
    EXPECT_FALSE(KillTimer(captioned.Hwnd(), ElementTimerId(captioned.ui.iconElement.Id())));
}

TEST(Picture, AGifWithDamagedFramesShowsTheFramesThatDecode)
{
    const ByteSet whole = AnimatedGif({{1, 10}, {2, 10}, {0, 10}});
    const ByteSet two = AnimatedGif({{1, 10}, {2, 10}});
    // Cut in the middle of the third frame's pixel data, the trailer lost.
    const ByteSet cut(whole.begin(), whole.begin() + ptrdiff_t(two.size() - 1 + 25));
    EXPECT_EQ(GifCompleteFrames(cut), two);
    EXPECT_EQ(GifCompleteFrames(whole), whole);
    EXPECT_TRUE(GifCompleteFrames(ByteSet(whole.begin(), whole.begin() + 40)).empty());
    EXPECT_TRUE(GifCompleteFrames(EncodePicture(4, 4, [](int, int) { return 0xFF000000u; })).empty());

    PlainWindow w;
    UiPicture p;
    p.Create(w.Hwnd(), 50, 50, 40, 40, cut, true);
    ASSERT_NE(p.Image().Handle(), nullptr);
    EXPECT_GE(p.FrameCount(), 1);
    EXPECT_PIXEL_NEAR(Middle(w), GREEN);
    Tick(w, p);
    EXPECT_PIXEL_NEAR(Middle(w), BLUE);
    // Nothing decodes at all: the background, and no timer.
    UiPicture broken;
    broken.Create(w.Hwnd(), 150, 50, 40, 40, ByteSet(whole.begin(), whole.begin() + 40), true);
    EXPECT_EQ(broken.FrameCount(), 0);
    EXPECT_PIXEL_NEAR(w.Compose(170, 70), 0x808080);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
