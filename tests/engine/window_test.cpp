// Skinned windows: creation, the back buffers read back pixel by pixel, full redraws,
// partial repaints and fades, resizing, teardown, and the window procedure's branches
// driven with real messages.
#include "tests/engine/engine_test_support.h"
#include "tests/engine/probe_element.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_window.h"

using engine_test::QUAD_BL;
using engine_test::QUAD_BR;
using engine_test::QUAD_TL;
using engine_test::QUAD_TR;
using engine_test::QuadrantSkin;
using engine_test::TestWindow;

namespace {

// The default window style of Skinned. Tests that leave captionStyle out depend on its two box
// bits, since the default caption is expected to hold a maximise and a minimise button beside the
// close button.
constexpr DWORD MAX_MIN = WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;

// A test window together with the object that skins it. The window is declared before ui, so
// destruction runs the other way: ui goes first, while the window handle it has to restore still
// exists. Swapping the two members would turn that order round.
struct Skinned {
    Skinned(int width, int height, const ByteSet& skin, std::optional<int> captionStyle = 0, int alpha = -1,
            int stretch = 0, int frame = FRAME_SQUARE, int fadeEdges = 0, RECT centre = RECT{}, DWORD style = MAX_MIN)
        : window(width, height, style)
    {
        // The back colour is left out so that it is sampled from the skin. The first 0 after the
        // literal 1 is fixedSize, which is why windows made here carry WS_THICKFRAME.
        created =
            ui.Create(window.hwnd, skin, std::nullopt, captionStyle, alpha, stretch, frame, 1, 0, 0, fadeEdges, centre);
    }
    // The background holds the back colour, the skin and what a paint hook draws. The compose
    // buffer is that picture with frame, caption and elements on top, so comparing the same point
    // in both shows what was laid over it.
    uint32_t Background(int x, int y) const { return ui.backgroundBuffer.PixelAt(x, y); }
    uint32_t Compose(int x, int y) const { return ui.composeBuffer.PixelAt(x, y); }
    TestWindow window;
    UiWindow ui;
    // Keeps the result of Create, as a constructor cannot return it. It stays false when skinning
    // was refused, so a test that needs a skinned window should assert it first.
    bool created = false;
};

RectF ElementRect(const UiElement& e)
{
    return e.Rect();
}

// The top byte of an ARGB pixel, for example 0x6E from 0x6E000000. The result is unsigned, so the
// expectations compare it with literals such as 0u.
uint32_t Alpha(uint32_t pixel)
{
    return pixel >> 24;
}

}  // namespace

// Passing nullopt as captionStyle asks for the default caption, whereas 0 asks for none at all.
// The fixture's style has both box bits, which gives the mask 31 and three buttons.
TEST(SkinnedWindowCreate, DefaultCaptionFollowsTheWindowStyle)
{
    Skinned w(500, 300, QuadrantSkin(200, 100), std::nullopt);
    ASSERT_TRUE(w.created);
    EXPECT_EQ(w.ui.captionStyle, 1 + 2 + 4 + 8 + 16);
    EXPECT_TRUE(GetWindowLongA(w.window.hwnd, GWL_STYLE) & WS_SYSMENU);
    ASSERT_EQ(w.ui.captionButtons.size(), 3u);
    const int kinds[] = {CAPTION_CLOSE, CAPTION_MAXIMIZE, CAPTION_MINIMIZE};
    // Counted from the right: 500 less the margin of 5, a gap of 3 and the close button's 39 is
    // 453. The other buttons are 28 wide and follow without a gap, at 425 and 397.
    const int xs[] = {453, 425, 397};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.ui.captionButtons[i]->Kind(), kinds[i]);
        EXPECT_EQ(w.ui.captionButtons[i]->Left(), xs[i]);
        EXPECT_EQ(w.ui.captionButtons[i]->Top(), 6);
        // Element ids are handed out at run time, so CaptionButtonKind is the way back from an id
        // to the button's meaning. The click tests further down rely on it.
        EXPECT_EQ(w.ui.CaptionButtonKind(w.ui.captionButtons[i]->Id()), kinds[i]);
    }
    EXPECT_EQ(w.ui.captionButtons[0]->Width(), 39);
    EXPECT_TRUE(w.ui.iconElement.IsCreated());
    EXPECT_NE(w.ui.systemMenu, nullptr);
    // The property and the window procedure are the two traces skinning leaves on the window
    // itself. Teardown has to undo both, which the Teardown test checks with the same two calls.
    EXPECT_EQ(GetPropA(w.window.hwnd, "addr_wnd"), &w.ui);
    EXPECT_EQ(GetWindowLongPtrA(w.window.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&UiWindow::WndProc));
    EXPECT_TRUE(GetWindowLongA(w.window.hwnd, GWL_STYLE) & WS_THICKFRAME);  // fixedSize 0
}

TEST(SkinnedWindowCreate, AllCaptionButtonsStandRightToLeft)
{
    // All nine low bits are set, yet only seven of them yield a button. The window is 800 wide so
    // that the row, which reaches left to 585, stays clear of the icon.
    Skinned w(800, 300, QuadrantSkin(200, 100), 0x1FF);
    ASSERT_EQ(w.ui.captionButtons.size(), 7u);
    const int xs[] = {753, 725, 697, 669, 641, 613, 585};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.ui.captionButtons[i]->Left(), xs[i]);
        EXPECT_EQ(w.ui.captionButtons[i]->Id(), i + 1);
    }
    // Ids follow the order of creation: the buttons take 1 to 7 and the icon 8. The icon stands 6
    // pixels inside the margin of 5, hence 11, and it counts as no caption button, so its kind is
    // 0.
    EXPECT_EQ(w.ui.iconElement.Id(), 8);
    EXPECT_EQ(w.ui.iconElement.Rect(), (RectF{11, 11, 16, 16}));
    EXPECT_EQ(w.ui.CaptionButtonKind(8), 0);
}

TEST(SkinnedWindowCreate, CaptionStyleZeroStylesAndLayering)
{
    // The window starts out with WS_THICKFRAME on purpose. Only then does its absence after Create
    // prove that fixedSize 1 took the bit away.
    TestWindow plain(300, 200, WS_POPUP | WS_THICKFRAME);
    UiWindow ui;
    ASSERT_TRUE(ui.Create(plain.hwnd, ByteSet(), RGB(1, 2, 3), 0, -1, 0, 5, 1, 1));
    EXPECT_FALSE(GetWindowLongA(plain.hwnd, GWL_STYLE) & WS_SYSMENU);
    EXPECT_FALSE(GetWindowLongA(plain.hwnd, GWL_STYLE) & WS_THICKFRAME);  // fixedSize 1
    EXPECT_TRUE(ui.captionButtons.empty());
    EXPECT_FALSE(ui.iconElement.IsCreated());
    EXPECT_EQ(ui.systemMenu, nullptr);
    EXPECT_EQ(ui.layeredBuffer.Dc(), nullptr);
    EXPECT_FALSE(GetWindowLongA(plain.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(ui.backColor, RGB(1, 2, 3));  // no skin: the given colour lasts

    // An alpha of 255 still makes the window layered although it is fully opaque. Only the -1 used
    // above means an ordinary window without a layered buffer.
    Skinned layered(300, 200, QuadrantSkin(100, 50), 0, 255);
    EXPECT_NE(layered.ui.layeredBuffer.Dc(), nullptr);
    EXPECT_TRUE(GetWindowLongA(layered.window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(SkinnedWindowCreate, RefusesWhatIsNotAWindowOrIsSkinnedAlready)
{
    Skinned w(300, 200, QuadrantSkin(100, 50));
    // Counted after the first window was skinned, so an entry left behind by a refused attempt
    // below would show as a difference.
    const size_t windows = WindowRegistry.size();
    UiWindow second;
    // Four refusals in turn: another object on a skinned window, the same object a second time, a
    // null handle, and a handle whose window has been destroyed. The last is not null, so a plain
    // null test would let it through.
    EXPECT_FALSE(second.Create(w.window.hwnd, QuadrantSkin(100, 50)));
    EXPECT_FALSE(w.ui.Create(w.window.hwnd, QuadrantSkin(100, 50)));
    EXPECT_FALSE(second.Create(nullptr, ByteSet()));
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(second.Create(gone, ByteSet()));
    EXPECT_EQ(WindowRegistry.size(), windows);
    EXPECT_FALSE(second.IsSkinned());
    // The refused attempts must not have overwritten the property, or the window's messages would
    // reach an object that does not own it.
    EXPECT_EQ(GetPropA(w.window.hwnd, "addr_wnd"), &w.ui);
}

TEST(SkinnedWindowCreate, BadSkinBytesDrawTheBackColourOnly)
{
    const ByteSet png = QuadrantSkin(100, 50);
    // Three ways for a skin to be unreadable: no bytes, a picture cut off after 40 bytes, and 300
    // bytes that are no picture. Create still succeeds in each case and simply leaves the image
    // handle null.
    const ByteSet bad[] = {ByteSet(), ByteSet(png.begin(), png.begin() + 40), ByteSet(300, 0x5A)};
    for (const ByteSet& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        TestWindow plain(200, 120);
        UiWindow ui;
        ASSERT_TRUE(ui.Create(plain.hwnd, bytes, RGB(0, 0x80, 0xFF), 0, -1, 0, FRAME_SQUARE));
        EXPECT_EQ(ui.skinImage.Handle(), nullptr);
        EXPECT_PIXEL_NEAR(ui.backgroundBuffer.PixelAt(50, 50), 0xFF8000 & 0 | 0x0080FF);
        EXPECT_TRUE(ui.Redraw());
        // The message is sent by hand and the real window keeps its size. The background buffer
        // must follow the size in lParam, and the redraw that comes with it must cope without a
        // skin image.
        SendMessageA(plain.hwnd, WM_SIZE, 0, MAKELPARAM(220, 130));
        EXPECT_EQ(ui.backgroundBuffer.Width(), 220);
    }
}

TEST(FullRedraw, NaturalSkinSitsAtTheMarginOverTheBackColour)
{
    Skinned w(400, 300, QuadrantSkin(200, 100));
    // The skin's pixel at 85 % of its size (the yellow quadrant) is the back colour.
    EXPECT_EQ(w.ui.backColor, RGB(0xFF, 0xFF, 0));
    struct Case {
        int x, y;
        uint32_t rgb;
    };
    // The 200 x 100 skin starts at (5, 5) and its quadrants meet after 100 columns and 50 rows. So
    // 104 is the last column of the left half, 105 the first of the right, and (204, 104) the
    // skin's last pixel. The final two points lie beyond the skin and in the margin, where the
    // back colour shows.
    const Case cases[] = {{5, 5, QUAD_TL},     {104, 54, QUAD_TL},   {105, 5, QUAD_TR}, {5, 55, QUAD_BL},
                          {204, 104, QUAD_BR}, {350, 250, 0xFFFF00}, {2, 2, 0xFFFF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_PIXEL_NEAR(w.Background(c.x, c.y), c.rgb);
    }
    // The compose buffer adds the square frame: a dark outer and a light inner line.
    const uint32_t plain = w.Compose(300, 150);
    EXPECT_PIXEL_NEAR(plain, 0xFFFFFF00 & 0xFFFFFF);
    // Over yellow the dark line shows in green: black at alpha 0x6E takes 255 down to about 145.
    // The light line shows in blue, where white at 0x46 lifts 0 to about 70. The limits of 60 and
    // 40 leave room for rounding.
    EXPECT_LT(engine_test::Channel(w.Compose(5, 150), 8), engine_test::Channel(plain, 8) - 60);
    EXPECT_GT(engine_test::Channel(w.Compose(6, 150), 0), engine_test::Channel(plain, 0) + 40);
    // The ordinary window's region is the inner rectangle.
    UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn copies the window's region into the one passed in, so a region must exist
    // beforehand. ERROR would mean that the window has none.
    ASSERT_NE(GetWindowRgn(w.window.hwnd, static_cast<HRGN>(region.get())), ERROR);
    RECT box;
    GetRgnBox(static_cast<HRGN>(region.get()), &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 5);
    // The region asked for is (5, 5, 396, 296); a round-rectangle region leaves out its
    // last column and row, so the inner rectangle ends at 395 and 295.
    EXPECT_EQ(box.right, 395);
    EXPECT_EQ(box.bottom, 295);
}

// One blend of argb over the premultiplied background pixel, channel by channel.
int BlendedOnce(uint32_t argb, uint32_t background, int shift)
{
    const double alpha = argb >> 24;
    // The source channel is weighted by alpha and the background by the rest; adding 0.5 rounds
    // before int cuts off. Black at 0x6E over 255 gives 255 x 145 / 255 = 145.
    return int(engine_test::Channel(argb, shift) * alpha / 255 +
               engine_test::Channel(background, shift) * (255 - alpha) / 255 + 0.5);
}

// Frame lines are translucent, so a pixel shared by two pieces would be blended twice and come out
// too dark or too light. For the outer square line over 255 that means about 82 instead of 145,
// far outside the tolerance of 1.
TEST(FullRedraw, TheFrameIsBlendedOnceWhereItsPiecesJoin)
{
    // One expected frame line. The radius says how far from each corner the straight edges end and
    // the arcs begin; argb is the line's colour before it is multiplied by its alpha.
    struct Line {
        RectF rect;
        int radius;
        uint32_t argb;
    };
    struct Case {
        const char* what;
        int frameStyle;
        Line outer, inner;
    };
    // A 400 x 300 window: the outer line round (5, 5, 390, 290), the inner one pixel inside.
    const Case cases[] = {
        {"square", FRAME_SQUARE, {{5, 5, 390, 290}, 0, 0x6E000000}, {{6, 6, 388, 288}, 0, 0x46FFFFFF}},
        {"rounded", 5, {{5, 5, 390, 290}, 3, 0x78000000}, {{6, 6, 388, 288}, 2, 0x46FFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Skinned w(400, 300, QuadrantSkin(200, 100), 0, -1, 0, c.frameStyle);
        ASSERT_TRUE(w.created);
        for (const Line& line : {c.outer, c.inner}) {
            // The right and bottom values are the last pixels inside the rectangle, hence the - 1:
            // a line at 5 that is 390 wide ends at 394.
            const int x = int(line.rect.x), y = int(line.rect.y), right = x + int(line.rect.width) - 1,
                      bottom = y + int(line.rect.height) - 1, r = line.radius;
            // Both ends of all four straight edges, the places where pieces meet. With radius 3
            // the top edge gives (8, 5) and (391, 5); with radius 0 the eight points fall together
            // in pairs on the four corners.
            const int points[][2] = {{x + r, y},      {right - r, y},  {right, y + r}, {right, bottom - r},
                                     {right - r, bottom}, {x + r, bottom}, {x, bottom - r}, {x, y + r}};
            for (const auto& p : points) {
                SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
                // The expected value starts from what the background holds at that very point, so
                // the check works the same over the skin and over the back colour.
                const uint32_t background = w.Background(p[0], p[1]), pixel = w.Compose(p[0], p[1]);
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(engine_test::Channel(pixel, shift), BlendedOnce(line.argb, background, shift), 1)
                        << engine_test::Hex(pixel) << " over " << engine_test::Hex(background);
            }
        }
    }
}

TEST(FullRedraw, FadeBandsMeltTheSkinIntoTheBackColour)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), 0, -1, 0, FRAME_SQUARE, 1);
    // Bottom band: 50 rows for a 100-row skin. Its first row is the skin, its last nearly back colour.
    EXPECT_PIXEL_NEAR(w.Background(20, 5 + 51), QUAD_BL);
    // The skin's last row is 5 + 99. The band ends there, so the blue of the lower left quadrant
    // should have given way almost wholly to the yellow back colour. The limits are loose because
    // the last step need not reach the full colour.
    const uint32_t last = w.Background(20, 5 + 99);
    EXPECT_GT(engine_test::Channel(last, 16), 0xD0);  // red risen toward the yellow back colour
    EXPECT_LT(engine_test::Channel(last, 0), 0x30);   // blue nearly gone
    // Right band: 100 columns for a 200-column skin.
    EXPECT_PIXEL_NEAR(w.Background(5 + 101, 20), QUAD_TR);
    EXPECT_GT(engine_test::Channel(w.Background(5 + 199, 20), 16), 0xD0);
}

// A skin of soft, partly transparent pixels, larger than the window so that it runs off
// its right and bottom edges.
ByteSet TranslucentSkin(int width, int height, uint32_t seed)
{
    // The picture is made by calling the function for each pixel. The seed shifts alpha and red,
    // so skins with different seeds differ: pixel (0, 0) has alpha and red 0 for seed 0 and 77 for
    // seed 77.
    return engine_test::EncodePicture(width, height, [seed](int x, int y) {
        const uint32_t a = uint32_t(x * 5 + y * 3 + seed) % 256;
        return a << 24 | uint32_t(x * 13 + seed) % 256 << 16 | uint32_t(y * 7) % 256 << 8 | uint32_t(x + y) % 256;
    });
}

// What GDI+ leaves when it draws the premultiplied skin at (5, 5) over the back colour
// through a DC, as the background of an ordinary window without fade bands holds it.
std::vector<uint32_t> SkinDrawnByGdiplus(const ByteSet& skinBytes, COLORREF backColour, int width, int height)
{
    UiImage skin;
    skin.LoadFromBytes(skinBytes);
    // The reference skin goes through the same conversion as the window's skin. Blending it from
    // another pixel format could round differently, and the comparison allows no difference at
    // all.
    skin.ConvertToPremultiplied();
    BackBuffer expected;
    expected.Create(nullptr, width, height);
    // ColorToArgb stores 255 as 254, so the reference starts from the same slightly less than
    // opaque fill as the engine's own background.
    expected.Clear(ColorToArgb(backColour, 255));
    // Width and height are given in pixels. Without them GDI+ would scale the picture by its
    // stored resolution against that of the drawing surface.
    GdipDrawImageRect(expected.PictureGraphics(), skin.Handle(), 5, 5, float(skin.Width()), float(skin.Height()));
    // Pending drawing has to be finished before the pixels are read straight from the buffer's
    // memory.
    expected.Flush();
    std::vector<uint32_t> pixels;
    // Pixels are stored row by row, so (x, y) is found at y * width + x. PixelsDifferingFrom uses
    // the same order and must be given the same width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(expected.PixelAt(x, y));
    return pixels;
}

int PixelsDifferingFrom(const BackBuffer& buffer, const std::vector<uint32_t>& expected, int width, int height)
{
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += buffer.PixelAt(x, y) != expected[size_t(y) * size_t(width) + size_t(x)] ? 1 : 0;
    // The count of unequal pixels, alpha included and without tolerance. A single number keeps a
    // failure readable where one expectation per pixel would flood the log.
    return differing;
}

TEST(FullRedraw, TheSkinAtNaturalSizeHasThePixelsGdiplusDraws)
{
    constexpr int W = 300, H = 200;
    // At (5, 5) a 320 x 210 skin runs past the right and bottom edges of the 300 x 200 window, so
    // clipping on those sides is tested along with the blending.
    const ByteSet first = TranslucentSkin(320, 210, 0);
    Skinned w(W, H, first, 0, -1, 0, FRAME_SQUARE, 0);
    ASSERT_TRUE(w.created);
    EXPECT_EQ(PixelsDifferingFrom(w.ui.backgroundBuffer, SkinDrawnByGdiplus(first, w.ui.backColor, W, H), W, H), 0);

    // A new skin is read anew, whether it comes as bytes or as an image handle.
    const ByteSet second = TranslucentSkin(150, 90, 77);
    // The second skin is smaller than the window. Pixels of the first one surviving around it
    // would be counted as differences, just as a stale copy of its pixels would.
    ASSERT_TRUE(w.ui.Redraw(&second));
    EXPECT_EQ(PixelsDifferingFrom(w.ui.backgroundBuffer, SkinDrawnByGdiplus(second, w.ui.backColor, W, H), W, H), 0);
    const ByteSet third = TranslucentSkin(200, 120, 150);
    UiImage image;
    image.LoadFromBytes(third);
    image.ConvertToPremultiplied();
    GpImage* handle = nullptr;
    // The clone is a separate image from the one `image` holds. After it is handed over, the test
    // does not dispose of it.
    GdipCloneImage(image.Handle(), &handle);
    w.ui.SkinImageHandle(handle);
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_EQ(PixelsDifferingFrom(w.ui.backgroundBuffer, SkinDrawnByGdiplus(third, w.ui.backColor, W, H), W, H), 0);
}

TEST(FullRedraw, ASkinChangedInPlaceIsReadAnew)
{
    // The same image, turned half round: the skin's memory is the same, its pixels are not.
    Skinned w(400, 300, QuadrantSkin(200, 100));
    ASSERT_TRUE(w.created);
    EXPECT_PIXEL_NEAR(w.Background(5, 5), QUAD_TL);
    // GDI+ reports success as 0. A half turn keeps the size of 200 x 100, so the same points can
    // be read again and show the opposite quadrant each time.
    ASSERT_EQ(w.ui.skinImage.RotateFlip(Gdiplus::Rotate180FlipNone), 0);
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_PIXEL_NEAR(w.Background(5, 5), QUAD_BR);
    EXPECT_PIXEL_NEAR(w.Background(204, 104), QUAD_TL);
    EXPECT_PIXEL_NEAR(w.Background(105, 5), QUAD_BL);
}

TEST(FullRedraw, StretchedSkinFillsTheInnerRectangle)
{
    // Stretched over the inner rectangle from 5 to 395 and 5 to 295, the quadrants meet at (200,
    // 150). The four points lie well away from those lines, where scaling mixes neighbouring
    // colours.
    Skinned w(400, 300, QuadrantSkin(200, 100), 0, -1, 1);
    EXPECT_PIXEL_NEAR(w.Background(100, 100), QUAD_TL);
    EXPECT_PIXEL_NEAR(w.Background(300, 100), QUAD_TR);
    EXPECT_PIXEL_NEAR(w.Background(100, 250), QUAD_BL);
    EXPECT_PIXEL_NEAR(w.Background(300, 250), QUAD_BR);
}

TEST(FullRedraw, SkinFrameStyleDrawsTheSkinAloneOnTransparency)
{
    // This frame style has no margin: the 100 x 60 skin starts at (0, 0) and ends at (99, 59).
    // Everything outside it stays fully transparent instead of taking the back colour.
    Skinned plain(300, 200, QuadrantSkin(100, 60), std::nullopt, -1, 0, FRAME_SKIN);
    EXPECT_PIXEL_NEAR(plain.Background(0, 0), QUAD_TL);
    EXPECT_PIXEL_NEAR(plain.Background(99, 59), QUAD_BR);
    EXPECT_EQ(Alpha(plain.Background(200, 150)), 0u);
    // ERROR is the expected answer here, as this style leaves the window without a region. The
    // temporary region lives until the whole expression ends, so its handle stays valid during the
    // call.
    EXPECT_EQ(GetWindowRgn(plain.window.hwnd, static_cast<HRGN>(UniqueGdiObject(CreateRectRgn(0, 0, 0, 0)).get())),
              ERROR);
    EXPECT_EQ(plain.ui.captionButtons[0]->Left(), 300 - 5 - 3 - 39);  // laid out all the same

    // Nine-grid: a 30 x 30 skin with centre (10, 10)-(20, 20) into a 100 x 60 window.
    const ByteSet grid = engine_test::EncodePicture(30, 30, [](int x, int y) {
        if (x >= 20 && y >= 20)
            return 0xFF0000FFu;  // bottom-right corner blue
        if (x < 10 && y < 10)
            return 0xFFFF0000u;  // top-left corner red
        return 0xFF00FF00u;
    });
    // The centre is passed as a RECT of edges, left, top, right and bottom, not as a position with
    // a size. The corners are 10 x 10, so in this window the blue one begins at (90, 50).
    Skinned nine(100, 60, grid, 0, -1, 0, FRAME_SKIN, 0, RECT{10, 10, 20, 20});
    EXPECT_PIXEL_NEAR(nine.Background(2, 2), 0xFF0000);
    EXPECT_PIXEL_NEAR(nine.Background(95, 55), 0x0000FF);
    EXPECT_PIXEL_NEAR(nine.Background(50, 30), 0x00FF00);
    EXPECT_PIXEL_NEAR(nine.Background(50, 55), 0x00FF00);  // the bottom edge, not the corner
}

TEST(FullRedraw, NineGridSkipsPiecesWithoutRoom)
{
    // A window lower than the two corner rows: the middle row has height 12 - 10 - 10 < 0.
    // Drawn as it is, GDI+ would mirror that green row upwards over the red top row; the
    // transparent bottom row would not cover it again.
    const ByteSet grid = engine_test::EncodePicture(30, 30, [](int, int y) {
        return y < 10 ? 0xFFFF0000u : y < 20 ? 0xFF00FF00u : 0x00000000u;
    });
    Skinned low(100, 12, grid, 0, -1, 0, FRAME_SKIN, 0, RECT{10, 10, 20, 20});
    for (int x : {3, 50, 95}) {
        SCOPED_TRACE(x);
        // Row 5 belongs to the top row of pieces, which covers rows 0 to 9. The three columns fall
        // into the left, middle and right piece, so each must have been kept from being painted
        // over.
        EXPECT_PIXEL_NEAR(low.Background(x, 5), 0xFF0000);
    }
}

TEST(FullRedraw, LayeredWindowKeepsItsMarginTransparentAndGlows)
{
    Skinned w(300, 200, QuadrantSkin(100, 60), 0, 255, 0, FRAME_SQUARE);
    EXPECT_EQ(Alpha(w.Background(2, 100)), 0u);
    // The glow fades outwards: nothing at column 0, something at column 4 next to the frame. The
    // background has none of it, so the rings are drawn only when the window is composed.
    EXPECT_EQ(Alpha(w.Compose(0, 100)), 0u);
    EXPECT_GT(Alpha(w.Compose(4, 100)), 0u);  // innermost glow ring
    EXPECT_GT(Alpha(w.Compose(150, 100)), 200u);
    EXPECT_EQ(w.ui.layeredBuffer.PixelAt(150, 100), w.Compose(150, 100));

    Skinned half(300, 200, QuadrantSkin(100, 60), 0, 128, 0, FRAME_SQUARE);
    // The skin at half strength over the back-colour fill at half strength.
    const uint32_t skin = half.Background(20, 20);
    // Two layers of alpha 128 add up to 128 + 128 x 127 / 255, about 192. Red is full in both the
    // skin and the yellow fill and so reaches the same 192; green comes from the fill alone, about
    // 64.
    EXPECT_NEAR(int(Alpha(skin)), 192, 3);
    EXPECT_NEAR(engine_test::Channel(skin, 16), 192, 4);  // premultiplied red over yellow
    EXPECT_NEAR(engine_test::Channel(skin, 8), 64, 4);
}

TEST(FullRedraw, FadeInHoldsTheLockForSixTicks)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    // The third argument asks for the fade-in. It takes the input lock at once, before the first
    // tick has arrived.
    EXPECT_TRUE(w.ui.Redraw(nullptr, std::nullopt, true));
    EXPECT_EQ(w.ui.inputLock, 1);
    for (int tick = 1; tick <= 5; ++tick) {
        // Ticks are sent by hand, so the test depends on no real time. The fifth brings the alpha
        // to 51 x 5 = 255; the sixth, after the loop, releases the lock and sets the alpha back to
        // 0.
        SendMessageA(w.window.hwnd, WM_TIMER, UI_FADE_TIMER_ID, 0);
        EXPECT_EQ(w.ui.fadeAlpha, 51 * tick);
        EXPECT_EQ(w.ui.inputLock, 1);
    }
    SendMessageA(w.window.hwnd, WM_TIMER, UI_FADE_TIMER_ID, 0);
    EXPECT_EQ(w.ui.inputLock, 0);
    EXPECT_EQ(w.ui.fadeAlpha, 0);
    // KillTimer fails for a timer that no longer exists, so FALSE proves that the last tick
    // stopped it.
    EXPECT_FALSE(KillTimer(w.window.hwnd, UI_FADE_TIMER_ID));
}

TEST(FullRedraw, HooksDrawIntoTheBackground)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    int calls = 0;
    // The hook is set after creation, so the redraw inside Create does not count and exactly one
    // call is expected. It draws before the background is carried into the compose buffer, which
    // is why the colour turns up in both.
    w.ui.SetPaintHook([&](HWND hwnd, GpGraphics* graphics, HDC dc, int width, int height) {
        ++calls;
        EXPECT_EQ(hwnd, w.window.hwnd);
        EXPECT_EQ(width, 300);
        EXPECT_EQ(height, 200);
        FillRectF(graphics, MakeRectF(200, 100, 21, 21), 0xFFFF00FF);
    });
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_EQ(calls, 1);
    EXPECT_PIXEL_NEAR(w.Background(210, 110), 0xFF00FF);
    EXPECT_PIXEL_NEAR(w.Compose(210, 110), 0xFF00FF);
}

TEST(Resize, OnSizeRebuildsTheWindowBuffersAndRedraws)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), CAPTION_CLOSE);
    std::vector<std::pair<int, int>> sizes;
    w.ui.SetSizeEvent([&](HWND, int cx, int cy) { sizes.emplace_back(cx, cy); });
    HDC composeBefore = w.ui.composeBuffer.Dc();
    // SetWindowPos sends WM_SIZE before it returns, so the results can be checked straight away
    // without pumping messages.
    SetWindowPos(w.window.hwnd, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(500, 350));
    EXPECT_EQ(w.ui.size.cx, 500);
    EXPECT_EQ(w.ui.backgroundBuffer.Width(), 500);
    EXPECT_EQ(w.ui.backgroundBuffer.Height(), 350);
    // The compose buffer grows but keeps its device context, so a handle taken before the resize
    // still names the right one.
    EXPECT_EQ(w.ui.composeBuffer.Dc(), composeBefore);
    EXPECT_EQ(w.ui.captionButtons[0]->Left(), 500 - 5 - 3 - 39);
    EXPECT_FALSE(w.window.Received(WM_SIZE));  // the hook's answer or 0, never the old procedure
    RECT r;
    GetWindowRect(w.window.hwnd, &r);
    EXPECT_EQ(w.ui.Record()->rect.right - w.ui.Record()->rect.left, 500);
    w.ui.OnSize(w.window.hwnd, 0, 0);  // minimised: nothing
    EXPECT_EQ(sizes.size(), 1u);
}

// A 16 x 16 opaque icon of one colour (0xRRGGBB).
HICON SolidIcon(uint32_t rgb)
{
    std::vector<uint32_t> pixels(16 * 16, 0xFF000000u | rgb);
    UniqueGdiObject colour(CreateBitmap(16, 16, 1, 32, pixels.data()));
    // One bit for each of 16 pixels makes 2 bytes a row, which is also the word alignment
    // CreateBitmap expects. Zero bits in the mask mean that the colour bitmap shows.
    std::vector<uint8_t> maskBits(16 * 2, 0);
    UniqueGdiObject mask(CreateBitmap(16, 16, 1, 1, maskBits.data()));
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    // CreateIconIndirect copies both bitmaps, so the local ones may be released on return. The
    // icon belongs to the caller, who has to pass it to DestroyIcon.
    return CreateIconIndirect(&info);
}

TEST(FullRedraw, TheCaptionShowsTheWindowsCurrentIcon)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), CAPTION_ICON | CAPTION_TEXT);
    HICON red = SolidIcon(0xFF0000), blue = SolidIcon(0x0000FF);
    const int x = 5 + 6 + 8, y = 5 + 6 + 8;  // the middle of the icon's place
    SendMessageA(w.window.hwnd, WM_SETICON, ICON_SMALL, LPARAM(red));
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_PIXEL_NEAR(w.Compose(x, y), 0xFF0000);
    // The second redraw with the same icon must give the same picture, and after the change to
    // blue no trace of the red one may remain. Together they catch an icon that is remembered for
    // too long.
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_PIXEL_NEAR(w.Compose(x, y), 0xFF0000);
    SendMessageA(w.window.hwnd, WM_SETICON, ICON_SMALL, LPARAM(blue));
    ASSERT_TRUE(w.ui.Redraw());
    EXPECT_PIXEL_NEAR(w.Compose(x, y), 0x0000FF);
    // The icon is taken off the window before it is destroyed, so the window does not keep a dead
    // handle.
    SendMessageA(w.window.hwnd, WM_SETICON, ICON_SMALL, 0);
    DestroyIcon(red);
    DestroyIcon(blue);
}

TEST(Resize, TheBackgroundBufferOnlyGrows)
{
    // A stretched skin fills the inner rectangle, so its quadrants follow the window size.
    Skinned w(400, 300, QuadrantSkin(200, 100), 0, -1, 1, FRAME_SQUARE);
    // The window shrinks but the buffer keeps its 400 x 300. From here on the buffer's size says
    // nothing about the window, and code that needs the window's size has to read ui.size.
    SetWindowPos(w.window.hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(w.ui.size.cx, 300);
    EXPECT_EQ(w.ui.backgroundBuffer.Width(), 400);
    EXPECT_EQ(w.ui.backgroundBuffer.Height(), 300);
    // Drawn for the smaller window: its bottom-right quadrant starts at the middle of 300 x 200.
    EXPECT_PIXEL_NEAR(w.Background(140, 90), QUAD_TL);
    // For 300 x 200 the quadrants meet at (150, 100), for the old size at (200, 150). This point
    // would still be top left if the skin had been drawn for the buffer instead of the window.
    EXPECT_PIXEL_NEAR(w.Background(160, 110), QUAD_BR);
    EXPECT_PIXEL_NEAR(w.Compose(160, 110), QUAD_BR);
    const HBITMAP dib = w.ui.backgroundBuffer.Dib();
    SetWindowPos(w.window.hwnd, nullptr, 0, 0, 380, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(w.ui.backgroundBuffer.Dib(), dib) << "a size the buffer holds reuses it";
    // Each side grows by itself: 420 exceeds the width held so far, while 260 is less than the
    // height, which stays at 300.
    SetWindowPos(w.window.hwnd, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(w.ui.backgroundBuffer.Width(), 420);
    EXPECT_EQ(w.ui.backgroundBuffer.Height(), 300);
    EXPECT_PIXEL_NEAR(w.Background(200, 120), QUAD_TL);
    EXPECT_PIXEL_NEAR(w.Background(220, 140), QUAD_BR);
}

TEST(Resize, MaximisedWindowsLoseTheirMargin)
{
    Skinned w(500, 300, QuadrantSkin(200, 100), std::nullopt);
    ShowWindow(w.window.hwnd, SW_MAXIMIZE);
    engine_test::PumpMessages();
    ASSERT_TRUE(IsZoomed(w.window.hwnd));
    // The maximised size depends on the screen, so positions are worked out from ui.size. Without
    // the margin of 5 the close button moves to cx - 3 - 39, its top from 6 to 1, and the icon
    // from 11 to 6.
    const int cx = w.ui.size.cx;
    EXPECT_EQ(w.ui.captionButtons[0]->Left(), cx - 3 - 39);
    EXPECT_EQ(w.ui.captionButtons[0]->Top(), 1);
    EXPECT_EQ(w.ui.iconElement.Rect(), (RectF{6, 6, 16, 16}));
    EXPECT_PIXEL_NEAR(w.Background(0, 0), QUAD_TL);
}

TEST(Teardown, DestroyRestoresTheWindowAndReleasesEverything)
{
    auto w = std::make_unique<Skinned>(400, 300, QuadrantSkin(100, 60), 0);
    std::vector<int> order;
    std::vector<std::unique_ptr<ProbeElement>> elements;
    for (int i = 0; i < 5; ++i) {
        elements.push_back(std::make_unique<ProbeElement>());
        elements.back()->Create(w->window.hwnd, 10 + 30 * i, 40, 20, 20);
        const int id = elements.back()->Id();
        // The id is captured by value because the variable ends with each round of the loop, while
        // the recorded order is shared by reference.
        elements.back()->onMessage = [&order, id](UINT msg) {
            if (msg == WM_DESTROY)
                order.push_back(id);
        };
    }
    const size_t windows = WindowRegistry.size();
    w->ui.Close();
    // Elements are told in reverse order of creation, the last one first. With captionStyle 0 no
    // caption elements come before them, so their ids are 1 to 5.
    EXPECT_EQ(order, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_FALSE(w->ui.IsSkinned());
    EXPECT_EQ(WindowRegistry.size(), windows - 1);
    EXPECT_EQ(GetPropA(w->window.hwnd, "addr_wnd"), nullptr);
    // The window must have its own procedure back. Otherwise later messages would still go to an
    // engine that has let go of the window.
    EXPECT_EQ(GetWindowLongPtrA(w->window.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TestWindow::Proc));
    EXPECT_EQ(w->ui.composeBuffer.Dc(), nullptr);
    EXPECT_EQ(w->ui.backgroundBuffer.Dc(), nullptr);
    EXPECT_FALSE(w->ui.tooltip);
    EXPECT_EQ(w->ui.skinImage.Handle(), nullptr);
    for (auto& e : elements)
        EXPECT_FALSE(e->IsCreated());
    EXPECT_FALSE(w->ui.Redraw());  // no window DC any more
    w->ui.Close();                 // harmless twice

    // Another object can skin it, and the window's messages reach that one; when the
    // object goes, the window is its own again.
    {
        // The inner block ends the second object's life while the window lives on. No Close is
        // called, so the destructor alone has to give the window back.
        UiWindow other;
        ASSERT_TRUE(other.Create(w->window.hwnd, ByteSet(), RGB(1, 2, 3), 0));
        EXPECT_EQ(FindUiWindow(w->window.hwnd), &other);
        EXPECT_EQ(SendMessageA(w->window.hwnd, UIM_GET_BACK_COLOR, 0, 0), LRESULT(RGB(1, 2, 3)));
    }
    EXPECT_EQ(FindUiWindow(w->window.hwnd), nullptr);
    EXPECT_EQ(GetPropA(w->window.hwnd, "addr_wnd"), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(w->window.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TestWindow::Proc));

    // The same object can skin the window again.
    EXPECT_TRUE(w->ui.Create(w->window.hwnd, QuadrantSkin(100, 60)));
    EXPECT_EQ(FindUiWindow(w->window.hwnd), &w->ui);
    // This time the window goes first and ui must notice. It clears its own state on the way and
    // still passes WM_DESTROY on to the replaced procedure.
    DestroyWindow(w->window.hwnd);
    EXPECT_EQ(FindUiWindow(w->window.hwnd), nullptr);
    EXPECT_FALSE(w->ui.IsSkinned());
    EXPECT_TRUE(w->window.Received(WM_DESTROY));
}

TEST(WindowProcedure, FixedAnswersAndPassOns)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    const HWND hwnd = w.window.hwnd;
    // A hook answers -1 to let a message continue; another value, such as 42, becomes the result
    // and the replaced procedure does not see the message.
    w.ui.SetMessageHook([](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_USER + 7 ? 42 : -1; });
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 7, 0, 0), 42);
    EXPECT_FALSE(w.window.Received(WM_USER + 7));
    w.window.answer = true;
    w.window.answerValue = 77;
    // Both the hook and the engine leave this message alone, so the result is the replaced
    // procedure's own 77.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 8, 0, 0), 77);  // passed on to the replaced procedure
    EXPECT_EQ(SendMessageA(hwnd, WM_NCCALCSIZE, 1, 0), 1);
    w.ui.SetMessageHook([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    EXPECT_EQ(SendMessageA(hwnd, WM_NCCALCSIZE, 1, 0), 1);  // a hook cannot swallow the fixed answers
    EXPECT_EQ(SendMessageA(hwnd, UIM_GET_BACK_COLOR, 0, 0), LRESULT(w.ui.backColor));
    w.ui.SetMessageHook();
    // The answer is the reverse of wParam: 1 when the caption turns inactive, which lets the
    // change go ahead, and 0 when it turns active.
    EXPECT_EQ(SendMessageA(hwnd, WM_NCACTIVATE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(hwnd, WM_NCACTIVATE, 1, 0), 0);
    EXPECT_EQ(SendMessageA(hwnd, UIM_GET_SKIN_IMAGE, 0, 0), reinterpret_cast<LRESULT>(w.ui.skinImage.Handle()));
    EXPECT_EQ(SendMessageA(hwnd, UIM_GET_BACK_COLOR, 0, 0), LRESULT(RGB(0xFF, 0xFF, 0)));
    w.window.received.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_PAINT, 0, 0), 0);
    EXPECT_FALSE(w.window.Received(WM_PAINT));
    // A system command that arrives as WM_COMMAND is turned into WM_SYSCOMMAND, and it is that
    // message the replaced procedure receives.
    SendMessageA(hwnd, WM_COMMAND, 0xF0A0, 0);
    EXPECT_TRUE(w.window.Received(WM_SYSCOMMAND));
}

TEST(WindowProcedure, AccessKeysAreSetReplacedAndRemoved)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    const HWND hwnd = w.window.hwnd;
    // No element with id 5 exists, and the key is accepted all the same. One id holds one key, so
    // the second call replaces the first; a key of 0 removes the entry, and removing it again
    // answers 0.
    EXPECT_EQ(SendMessageA(hwnd, UIM_SET_ACCESS_KEY, 5, 'S'), 1);
    EXPECT_EQ(SendMessageA(hwnd, UIM_SET_ACCESS_KEY, 5, 'T'), 1);
    ASSERT_EQ(w.ui.accessKeys.size(), 1u);
    EXPECT_EQ(w.ui.accessKeys[0].key, 'T');
    EXPECT_EQ(SendMessageA(hwnd, UIM_SET_ACCESS_KEY, 5, 0), 1);
    EXPECT_EQ(SendMessageA(hwnd, UIM_SET_ACCESS_KEY, 5, 0), 0);
}

TEST(WindowProcedure, SizeLimitsAndPlacement)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    MINMAXINFO info{};
    // Filled in beforehand to show that the engine leaves the maximum track size as it found it.
    info.ptMaxTrackSize = POINT{4000, 3000};
    EXPECT_EQ(SendMessageA(w.window.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 1);
    EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top);
    EXPECT_EQ(info.ptMaxPosition.x, work.left);
    // The width follows from the caption: MinimumTrackWidth gives 135 for three buttons, the same
    // value the rule's own test expects.
    EXPECT_EQ(info.ptMinTrackSize.x, 135);
    EXPECT_EQ(info.ptMinTrackSize.y, 40);
    EXPECT_EQ(info.ptMaxTrackSize.x, 4000);

    WINDOWPOS pos{};
    pos.hwnd = w.window.hwnd;
    pos.flags = 0x8000 | SWP_SHOWWINDOW;
    pos.cx = 400;
    // The log already holds messages from creation. It is emptied so that the check below speaks
    // only of the message sent next.
    w.window.received.clear();
    EXPECT_EQ(SendMessageA(w.window.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos)), 0);
    // With both flags set the window goes to the screen's right edge and just below its bottom, so
    // on a 1280 x 1024 screen to (880, 1024). The answer is 0 and the message goes no further;
    // without the 0x8000 flag it is passed on with x unchanged.
    EXPECT_EQ(pos.x, GetSystemMetrics(SM_CXSCREEN) - 400);
    EXPECT_EQ(pos.y, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FALSE(w.window.Received(WM_WINDOWPOSCHANGING));
    pos.flags = SWP_SHOWWINDOW;
    pos.x = 3;
    SendMessageA(w.window.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(pos.x, 3);
    EXPECT_TRUE(w.window.Received(WM_WINDOWPOSCHANGING));
}

TEST(WindowProcedure, NullCaptionTextIsEmpty)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    // A null text pointer counts as an empty caption and is still reported as success. The second
    // half sends multi-byte text in and out through the ANSI functions, and it must come back
    // unchanged.
    EXPECT_EQ(SendMessageA(w.window.hwnd, WM_SETTEXT, 0, 0), TRUE);
    EXPECT_EQ(GetWindowTextString(w.window.hwnd), "");
    SetWindowTextA(w.window.hwnd, "新选项卡");
    EXPECT_EQ(GetWindowTextString(w.window.hwnd), "新选项卡");
}

TEST(WindowProcedure, ActivationTellsTheFocusedElementByTheLowWord)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    ProbeElement e;
    e.Create(w.window.hwnd, 40, 40, 30, 20);
    // Element indices start at 1, so this is the first element; 0 stands for none. The index is
    // set directly to keep the test free of keyboard and mouse handling.
    w.ui.focusedIndex = 1;
    std::vector<std::string> events;
    w.ui.SetBlurEvent([&](HWND, int id, UiElement* element, int kind) {
        events.push_back("blur " + std::to_string(id) + (element == &e ? " self" : "") + " " + std::to_string(kind));
    });
    w.ui.SetFocusEvent([&](HWND, int, UiElement*, int) { events.push_back("focus"); });
    e.log.clear();
    // Deactivated while minimised: the high word is set, the low word says inactive.
    SendMessageA(w.window.hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    ASSERT_FALSE(e.log.empty());
    EXPECT_EQ(e.log.back().lParam, PAINT_REASON_FOCUS_LOST);
    SendMessageA(w.window.hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_EQ(e.log.back().lParam, PAINT_REASON_NORMAL);
    // The replaced procedure may activate the window for real and tell it again.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "blur 1 self 50");
    EXPECT_EQ(events[1], "focus");
    // Deactivation tells the element that it lost the focus but keeps the index, so that the same
    // element can be told again when the window comes back.
    EXPECT_EQ(w.ui.focusedIndex, 1);

    // Losing the focus while another window is active keeps the engine's focus.
    if (GetActiveWindow() != w.window.hwnd) {
        SendMessageA(w.window.hwnd, WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(w.ui.focusedIndex, 1);
    }
}

TEST(WindowProcedure, DoubleClicksBecomeMarkedPresses)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    ProbeElement e;
    e.Create(w.window.hwnd, 100, 100, 40, 30);
    int doubles = 0, downs = 0;
    w.ui.SetDoubleClickEvent([&](HWND, int, UiElement*, int) { ++doubles; });
    w.ui.SetLeftDownEvent([&](HWND, int, UiElement*, int) { ++downs; });
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN. The
    // element still has to see a press, or it would miss every other click in quick succession,
    // but the window's left-down event must stay silent.
    EXPECT_EQ(SendMessageA(w.window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(110, 110)), 0);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(downs, 0);
    ASSERT_GE(e.log.size(), 2u);
    bool markedPress = false, dblclk = false;
    // The log is searched as a whole since paint messages may stand between the two. Both must
    // carry the mark that tells them from ordinary input.
    for (const ProbeMessage& m : e.log) {
        markedPress = markedPress || (m.msg == WM_LBUTTONDOWN && m.wParam == UI_INPUT_MARK);
        dblclk = dblclk || (m.msg == WM_LBUTTONDBLCLK && m.wParam == UI_INPUT_MARK);
    }
    EXPECT_TRUE(markedPress);
    EXPECT_TRUE(dblclk);
    // Ends the press begun by the double click, so that the mouse capture does not send the
    // following messages to the element.
    SendMessageA(w.window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(110, 110));

    // On the background in the top 25 rows the caption's maximise toggles; at row 25 not.
    SendMessageA(w.window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 25));
    // Queued messages are let through before looking, so a maximise that comes late would still be
    // noticed.
    engine_test::PumpMessages();
    EXPECT_FALSE(IsZoomed(w.window.hwnd));
    SendMessageA(w.window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 24));
    engine_test::PumpMessages();
    EXPECT_TRUE(IsZoomed(w.window.hwnd));
    SendMessageA(w.window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 10));
    engine_test::PumpMessages();
    EXPECT_FALSE(IsZoomed(w.window.hwnd));
}

TEST(WindowProcedure, PressesEndWhenTheCaptureGoes)
{
    // The two ways a press can end without a release. On mouse leave the engine has to give up the
    // capture itself; with ReleaseCapture the system takes it and the engine has to follow.
    struct Case {
        const char* name;
        std::function<void(HWND)> loseCapture;
    };
    const Case cases[] = {
        {"mouse leave", [](HWND hwnd) { SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0); }},
        {"capture released", [](HWND) { ReleaseCapture(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so that a capture or press left over from one cannot help
        // or spoil the next.
        Skinned w(400, 300, QuadrantSkin(200, 100));
        ProbeElement e;
        e.Create(w.window.hwnd, 100, 100, 40, 30);
        int clicks = 0;
        w.ui.SetClickEvent([&](HWND, int, UiElement*, int) { ++clicks; });
        SendMessageA(w.window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
        ASSERT_EQ(w.ui.mouseCaptured, 1);
        EXPECT_EQ(w.ui.pressedIndex, 1);
        ASSERT_EQ(GetCapture(), w.window.hwnd);
        e.log.clear();
        c.loseCapture(w.window.hwnd);
        EXPECT_EQ(w.ui.mouseCaptured, 0);
        EXPECT_EQ(w.ui.pressedIndex, 0);
        EXPECT_NE(GetCapture(), w.window.hwnd);
        EXPECT_GE(e.Count(WM_PAINT), 1);  // redrawn without its pressed look
        // The next release is an ordinary one: no click from a press that ended.
        SendMessageA(w.window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(110, 110));
        EXPECT_EQ(clicks, 0);
    }
}

TEST(MouseDispatch, PressAndReleaseOnTheSameElementIsAClick)
{
    Skinned w(400, 300, QuadrantSkin(200, 100));
    ProbeElement a, b;
    a.Create(w.window.hwnd, 100, 100, 40, 30);
    b.Create(w.window.hwnd, 200, 100, 40, 30);
    std::vector<int> clicks, ups;
    w.ui.SetClickEvent([&](HWND hwnd, int id, UiElement* element, int kind) {
        EXPECT_EQ(element, &a);
        EXPECT_EQ(kind, 50);
        clicks.push_back(id);
    });
    w.ui.SetLeftUpEvent([&](HWND, int id, UiElement*, int) { ups.push_back(id); });
    SendMessageA(w.window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
    // The pointer is over b, but while a is pressed the moves belong to a. That lets an element
    // follow a drag beyond its own edge.
    SendMessageA(w.window.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(210, 110));  // goes to the pressed element
    SendMessageA(w.window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(111, 111));
    EXPECT_EQ(clicks, (std::vector<int>{a.Id()}));
    EXPECT_EQ(a.Count(UIM_CLICK), 1);
    EXPECT_EQ(a.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(b.Count(WM_MOUSEMOVE), 0);
    EXPECT_EQ(w.ui.focusedIndex, 1);

    // Released over another element: no click, and the up event names the element under the release.
    SendMessageA(w.window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
    SendMessageA(w.window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(210, 110));
    EXPECT_EQ(clicks.size(), 1u);
    // The event and the message part ways here: the window's up event names b, which lies under
    // the pointer, while the WM_LBUTTONUP message still goes to a, which needs it to drop its
    // pressed look. It is the second that a receives.
    EXPECT_EQ(ups.back(), b.Id());
    EXPECT_EQ(a.Count(WM_LBUTTONUP), 2);
}

TEST(MouseDispatch, CaptionButtonsActOnTheirClick)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    int kindSeen = 0;
    // Packs two values into one number: the element kind in thousands and the caption button's
    // kind below. A caption button's element kind is 1, so the close button gives 1000 +
    // CAPTION_CLOSE.
    w.ui.SetClickEvent(
        [&](HWND, int id, UiElement*, int kind) { kindSeen = w.ui.CaptionButtonKind(id) + kind * 1000; });
    const RectF close = w.ui.captionButtons[0]->Rect();
    const LPARAM at = MAKELPARAM(int(close.x) + 5, int(close.y) + 5);
    w.window.received.clear();
    SendMessageA(w.window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(w.window.hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(kindSeen, 1000 + CAPTION_CLOSE);
    MSG msg;
    // The click posts WM_CLOSE to the queue instead of sending it, so the window is still there.
    // PM_REMOVE takes the message out before anything can act on it.
    EXPECT_TRUE(PeekMessageA(&msg, w.window.hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST(Repaint, ARectangleRepaintStaysInsideTheRectangle)
{
    Skinned w(400, 300, QuadrantSkin(200, 100));
    // The two overlap from x = 120 to 150. The one created later lies on top, so the shared part
    // is blue.
    ProbeElement below(0xFFFF0000), above(0xFF0000FF);
    below.Create(w.window.hwnd, 50, 150, 100, 40);
    above.Create(w.window.hwnd, 120, 150, 30, 40);
    EXPECT_PIXEL_NEAR(w.Compose(130, 160), 0x0000FF);
    // The rectangle overlaps only the lower element; drawn unclipped it would cover the upper one.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(50, 150, 40, 40), 1);
    EXPECT_PIXEL_NEAR(w.Compose(130, 160), 0x0000FF);
    // Inside the rectangle the lower element was drawn again. This shows that the blue pixel above
    // survived because of clipping, not because nothing was painted.
    EXPECT_PIXEL_NEAR(w.Compose(60, 160), 0xFF0000);
}

TEST(Repaint, ARectangleRepaintIncludesTheTopmostElementItOverlaps)
{
    Skinned w(400, 300, QuadrantSkin(200, 100));
    ProbeElement bottom(0xFFFF0000), middle(0xFF00FF00), top(0xFF0000FF);
    bottom.Create(w.window.hwnd, 40, 150, 60, 40);
    middle.Create(w.window.hwnd, 110, 150, 60, 40);
    top.Create(w.window.hwnd, 180, 150, 60, 40);
    // Every element changes its look; one repaint over all three must draw all three,
    // the last in the list as well.
    bottom.colour = 0xFF804000;
    middle.colour = 0xFF008040;
    top.colour = 0xFF400080;
    // The rectangle spans x from 30 to 260 and so covers all three elements, which stand between
    // 40 and 240. Setting a colour alone draws nothing; only this repaint can bring the new ones
    // into the buffer.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(30, 140, 230, 60), 1);
    EXPECT_PIXEL_NEAR(w.Compose(70, 170), 0x804000);
    EXPECT_PIXEL_NEAR(w.Compose(140, 170), 0x008040);
    EXPECT_PIXEL_NEAR(w.Compose(210, 170), 0x400080);
    // A rectangle that reaches only the topmost element repaints it alone.
    top.colour = 0xFF00C0C0;
    bottom.colour = 0xFFC0C000;
    // This rectangle starts at (230, 180) and touches only the top element. The bottom one was
    // given a new colour too, so its old colour in the last check proves that it was not drawn.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(230, 180, 20, 20), 1);
    EXPECT_PIXEL_NEAR(w.Compose(235, 185), 0x00C0C0);
    EXPECT_PIXEL_NEAR(w.Compose(70, 170), 0x804000);
}

TEST(Repaint, LockAndCopyBackgroundRules)
{
    Skinned w(400, 300, QuadrantSkin(200, 100));
    GpGraphics* compose = w.ui.Record()->composeGraphics;
    // A mark painted straight into the compose buffer, unknown to the background. It vanishes as
    // soon as the background is copied over it, which makes that copy visible.
    FillRectF(compose, MakeRectF(250, 150, 51, 51), 0xFFFF00FF);
    w.ui.inputLock = 1;
    // Three repaints of the same place: locked, nothing happens; with false as the last argument,
    // painting goes ahead without the background copy and the mark stays; by default the copy
    // brings back the yellow back colour.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(250, 150, 50, 50), 1);
    EXPECT_PIXEL_NEAR(w.Compose(260, 160), 0xFF00FF);
    w.ui.inputLock = 0;
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(250, 150, 50, 50), 1, false);
    EXPECT_PIXEL_NEAR(w.Compose(260, 160), 0xFF00FF);
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(250, 150, 50, 50), 1);
    EXPECT_PIXEL_NEAR(w.Compose(260, 160), 0xFFFF00);
}

TEST(Repaint, LayeredMarginIsClearedOnlyNearTheEdge)
{
    Skinned w(300, 200, QuadrantSkin(100, 60), 0, 255);
    ASSERT_GT(Alpha(w.Compose(4, 100)), 0u);
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(8, 80, 20, 20), 1);
    EXPECT_GT(Alpha(w.Compose(4, 100)), 0u);
    // One pixel decides: a rectangle starting at 8 leaves the margin alone, one starting at 7 has
    // it cleared all the way round. The row at 197 is checked because it lies at the bottom, far
    // from the repainted place.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(7, 80, 20, 20), 1);
    EXPECT_EQ(Alpha(w.Compose(4, 100)), 0u);  // the whole band, far from the rectangle too
    EXPECT_EQ(Alpha(w.Compose(150, 197)), 0u);
}

TEST(ElementFade, StepsBy51AndStopsOneTickAfterFullStrength)
{
    struct Case {
        int start;
        std::vector<int> alphas;
    };
    for (const Case& c : {Case{51, {102, 153, 204, 255}}, Case{204, {255}}, Case{153, {204, 255}}}) {
        SCOPED_TRACE(c.start);
        Skinned w(300, 200, QuadrantSkin(100, 60));
        ProbeElement e;
        // Set before Create, since creation already draws the element and starts its fade from
        // this value.
        e.startAlpha = c.start;
        e.Create(w.window.hwnd, 40, 40, 30, 20);
        const UINT_PTR timer = ElementTimerId(e.Id());
        // The <= is deliberate: it sends one tick more than there are strengths. From 204 the
        // first tick presents 255, and the second presents nothing, stops the timer and sets
        // fadeAlpha back to 0.
        for (size_t tick = 0; tick <= c.alphas.size(); ++tick)
            SendMessageA(w.window.hwnd, WM_TIMER, timer, 0);
        EXPECT_EQ(e.presentedAlphas, c.alphas);
        EXPECT_EQ(e.fadeAlpha, 0);
        EXPECT_FALSE(KillTimer(w.window.hwnd, timer));  // the last tick stopped it
    }
}

TEST(ElementFade, OffOrLockedPresentsAtOnceOrWaits)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    w.ui.ElementFade(0);
    ProbeElement e;
    e.Create(w.window.hwnd, 40, 40, 30, 20);
    // With fading off the element was presented at once, so no timer exists to be stopped.
    EXPECT_FALSE(KillTimer(w.window.hwnd, ElementTimerId(e.Id())));
    w.ui.ElementFade(1);
    e.Redraw();
    w.ui.inputLock = 1;
    // The tick is ignored but the timer is not lost: the same message after unlocking counts. A
    // fade interrupted by the lock therefore carries on later.
    SendMessageA(w.window.hwnd, WM_TIMER, ElementTimerId(e.Id()), 0);
    EXPECT_EQ(e.ticks, 0);  // the lock holds the ticks back
    w.ui.inputLock = 0;
    SendMessageA(w.window.hwnd, WM_TIMER, ElementTimerId(e.Id()), 0);
    EXPECT_EQ(e.ticks, 1);
}

TEST(ElementFade, FocusRectangleOnlyWithTheCue)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    ProbeElement e(0xFFFF0000);
    e.Create(w.window.hwnd, 40, 40, 30, 20);
    w.ui.focusedIndex = 1;
    w.ui.focusCueVisible = 0;
    e.Redraw();
    EXPECT_PIXEL_NEAR(w.Compose(41, 40), 0xFF0000);
    w.ui.focusCueVisible = 1;
    e.Redraw();
    // The focus rectangle is a broken line, so no single pixel is certain to be dark. Counting
    // along the 30 pixels of the top edge, where red falls below 0xE0, does not depend on where
    // its dots begin.
    int darkened = 0;
    for (int x = 40; x < 70; ++x)
        darkened += engine_test::Channel(w.Compose(x, 40), 16) < 0xE0;
    EXPECT_GT(darkened, 5);
}

TEST(WindowProcedure, MovesKeepTheRecordRectangleCurrent)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    SetWindowPos(w.window.hwnd, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(w.ui.Record()->rect.left, 123);
    EXPECT_EQ(w.ui.Record()->rect.top, 77);
    // The right edge moves along: 123 + 300. The zero size in the call is ignored because of
    // SWP_NOSIZE.
    EXPECT_EQ(w.ui.Record()->rect.right, 423);
    EXPECT_TRUE(w.window.Received(WM_MOVE));  // passed on as well
}

TEST(Keyboard, TabSkipsWhatCannotTakeTheFocusAndEnterClicks)
{
    Skinned w(500, 300, QuadrantSkin(200, 100), std::nullopt);  // three caption buttons and the icon
    ProbeElement hidden, b, disabled;
    hidden.Create(w.window.hwnd, 20, 60, 30, 20, 0);
    b.Create(w.window.hwnd, 60, 60, 30, 20);
    disabled.Create(w.window.hwnd, 100, 60, 30, 20);
    disabled.Disabled(1);
    // The place in the list differs from the id and is what focusedIndex holds, so it is looked
    // up. The caption elements and the hidden element come before b in the list.
    const int bIndex = FindElementIndex(w.ui.windowIndex, b.Id());
    std::vector<std::string> events;
    w.ui.SetFocusEvent([&](HWND, int id, UiElement*, int) { events.push_back("focus " + std::to_string(id)); });
    w.ui.SetBlurEvent([&](HWND, int id, UiElement*, int) { events.push_back("blur " + std::to_string(id)); });
    w.ui.SetClickEvent([&](HWND, int id, UiElement*, int) { events.push_back("click " + std::to_string(id)); });
    // Tab works on the release of the key. The search passes over the caption elements and the
    // hidden one, and turns on the focus cue, which is needed for the focus rectangle to be drawn.
    SendMessageA(w.window.hwnd, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(w.ui.focusedIndex, bIndex);
    EXPECT_EQ(w.ui.focusCueVisible, 1);
    SendMessageA(w.window.hwnd, WM_KEYUP, VK_TAB, 0);  // round the whole list and back to b
    EXPECT_EQ(w.ui.focusedIndex, bIndex);
    const std::string id = std::to_string(b.Id());
    // Moving the system focus activates the window, which tells the focused element again.
    // The first Tab focuses b; moving the system focus then activates the window, which
    // tells the focused element again; the second Tab blurs b and focuses it anew.
    EXPECT_EQ(events, (std::vector<std::string>{"focus " + id, "focus " + id, "blur " + id, "focus " + id}));
    events.clear();
    b.log.clear();
    SendMessageA(w.window.hwnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"click " + id}));
    ASSERT_GE(b.log.size(), 3u);
    // Enter first becomes a click on the focused element; the key message itself reaches the
    // element afterwards.
    EXPECT_EQ(b.log.front().msg, UIM_CLICK);
    EXPECT_EQ(b.log.back().msg, UINT(WM_KEYDOWN));
}

TEST(Keyboard, AccessKeysClickTheVisibleEnabledElement)
{
    Skinned w(300, 200, QuadrantSkin(100, 60));
    ProbeElement hidden, shown;
    hidden.Create(w.window.hwnd, 20, 60, 30, 20, 0);
    shown.Create(w.window.hwnd, 60, 60, 30, 20);
    // Both elements get the same key, and the hidden one comes first in the list, so the search
    // must go on past it. The keys are registered in lower case while the message carries 'S', so
    // case must not matter.
    SendMessageA(w.window.hwnd, UIM_SET_ACCESS_KEY, hidden.Id(), 's');
    SendMessageA(w.window.hwnd, UIM_SET_ACCESS_KEY, shown.Id(), 's');
    int clicked = 0;
    w.ui.SetClickEvent([&](HWND, int id, UiElement*, int) { clicked = id; });
    SendMessageA(w.window.hwnd, WM_SYSKEYDOWN, 'S', 0);
    EXPECT_EQ(clicked, shown.Id());
    EXPECT_EQ(hidden.Count(UIM_CLICK), 0);
    EXPECT_EQ(shown.Count(UIM_CLICK), 1);
}

TEST(FullRedraw, NewSkinBytesAndBackColourRules)
{
    Skinned w(300, 200, QuadrantSkin(200, 100));
    const ByteSet blue = engine_test::EncodePicture(50, 40, [](int, int) { return 0xFF0000FFu; });
    ASSERT_TRUE(w.ui.Redraw(&blue));
    EXPECT_EQ(w.ui.skinImage.Width(), 50);
    EXPECT_EQ(w.ui.backColor, RGB(0, 0, 0xFF));  // sampled again from the new skin
    EXPECT_PIXEL_NEAR(w.Background(20, 20), 0x0000FF);
    // Black is the number 0, so leaving the colour out has to be told apart by nullopt and not by
    // a zero value. A COLORREF of -1 is the request to sample the skin again.
    ASSERT_TRUE(w.ui.Redraw(nullptr, RGB(0, 0, 0)));
    EXPECT_EQ(w.ui.backColor, RGB(0, 0, 0));  // black is a colour, not an omission
    EXPECT_PIXEL_NEAR(w.Background(200, 150), 0x000000);
    ASSERT_TRUE(w.ui.Redraw(nullptr, COLORREF(-1)));
    EXPECT_EQ(w.ui.backColor, RGB(0, 0, 0xFF));
    EXPECT_EQ(w.ui.SkinImageHandle(), w.ui.skinImage.Handle());
}

// Each pixel's colour names its place: red and green the low bytes of x and y, blue their
// high bytes; every pixel has the given alpha.
ByteSet PlaceSkin(int width, int height, uint32_t alpha)
{
    return engine_test::EncodePicture(width, height, [alpha](int x, int y) {
        // At (748, 561), which is 0x2EC and 0x231, red is 0xEC, green 0x31 and blue 0x22. Blue has
        // four bits for each high part, so places stay distinct up to 4095 on either axis.
        return alpha << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x >> 8) << 4 | (y >> 8));
    });
}

COLORREF PlaceColour(int x, int y)
{
    // The same packing as in PlaceSkin, but as a COLORREF without alpha. The two must be changed
    // together.
    return RGB(x & 0xFF, y & 0xFF, (x >> 8) << 4 | (y >> 8));
}

TEST(FullRedraw, TheBackColourIsTheSkinsStoredColourAt85Percent)
{
    struct Case {
        int width, height;
        uint32_t alpha;
        int x, y;  // 85 % of each side, truncated
    };
    const Case cases[] = {
        {200, 100, 0xFF, 170, 85},   // 0.85 x 200 is 170, not 169
        {880, 660, 0xFF, 748, 561},  // the shipped skin's size
        {200, 100, 0x00, 170, 85},   // see-through: the colour stored, not black
        {200, 100, 0x40, 170, 85},   // partly see-through: the colour stored, not rounded
        {101, 7, 0xFF, 85, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " alpha " + std::to_string(c.alpha));
        const ByteSet skin = PlaceSkin(c.width, c.height, c.alpha);
        const COLORREF expected = PlaceColour(c.x, c.y);
        // The point is checked apart from the colour, so a failure shows whether the place or the
        // reading of the pixel is wrong. For 101 x 7 the exact values 85.85 and 5.95 are cut to 85
        // and 5.
        const POINT point = BackColourSamplePoint(c.width, c.height);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);

        Skinned created(400, 300, skin);
        ASSERT_TRUE(created.created);
        EXPECT_EQ(created.ui.backColor, expected) << engine_test::Hex(created.ui.backColor);
        // Sampled again without new bytes, after a colour of the caller's.
        ASSERT_TRUE(created.ui.Redraw(nullptr, RGB(1, 2, 3)));
        ASSERT_TRUE(created.ui.Redraw());
        EXPECT_EQ(created.ui.backColor, expected) << engine_test::Hex(created.ui.backColor);

        // The third way to a sampled colour, after creation and a plain redraw: new bytes over
        // another skin, whose colour must not linger.
        Skinned reskinned(400, 300, QuadrantSkin(100, 50));
        ASSERT_TRUE(reskinned.ui.Redraw(&skin));
        EXPECT_EQ(reskinned.ui.backColor, expected) << engine_test::Hex(reskinned.ui.backColor);
    }
}

TEST(CaptionButton, LooksComeFromTheSpriteAndFadeIn)
{
    Skinned w(400, 300, QuadrantSkin(200, 100), std::nullopt);
    UiCaptionButton& close = *w.ui.captionButtons[0];
    const RectF r = close.Rect();
    const int index = FindElementIndex(w.ui.windowIndex, close.Id());
    // The normal cell is the sprite's (0, 2, 39, 19) drawn 1:1 over the background.
    int differing = 0;
    // Every third column of the button's middle row, 13 points in all. More than five must differ
    // from the bare background, which shows that the sprite was drawn without fixing its exact
    // colours.
    for (int x = 0; x < 39; x += 3)
        differing += engine_test::Rgb(w.Compose(int(r.x) + x, int(r.y) + 9)) !=
            engine_test::Rgb(w.Background(int(r.x) + x, int(r.y) + 9));
    EXPECT_GT(differing, 5);
    EXPECT_EQ(close.FadeAlpha(), 102);

    const UINT_PTR timer = ElementTimerId(close.Id());
    DispatchElementMessage(w.ui.windowIndex, index, w.window.hwnd, WM_MOUSEMOVE, 0, 0, 1);
    EXPECT_EQ(close.LastDrawnMessage(), UINT(WM_MOUSEMOVE));
    EXPECT_EQ(close.FadeAlpha(), 102);
    // Each tick adds 51 to the 102 the hover look begins with. The tick after 255 ends the fade
    // and sets the strength back to 0.
    for (int expected : {153, 204, 255, 0}) {
        SendMessageA(w.window.hwnd, WM_TIMER, timer, 0);
        EXPECT_EQ(close.FadeAlpha(), expected);
    }
    DispatchElementMessage(w.ui.windowIndex, index, w.window.hwnd, WM_LBUTTONDOWN, 0, 0, 1);
    // A press begins its fade further on than hovering does, at 153 instead of 102.
    EXPECT_EQ(close.FadeAlpha(), 153);
    // Disabled, a press changes nothing, not even the last message.
    close.Disabled(1);
    const UINT last = close.LastDrawnMessage();
    DispatchElementMessage(w.ui.windowIndex, index, w.window.hwnd, WM_LBUTTONDOWN, 0, 0, 1);
    EXPECT_EQ(close.LastDrawnMessage(), last);
    // The command with 1 and 0 lifts the disabled state set above, as the next line shows through
    // the button itself.
    EXPECT_EQ(w.ui.CaptionButtonCommand(CAPTION_CLOSE, 1, 0), 0);
    EXPECT_EQ(close.Disabled(), 0);
}

// The program has its own main because the engine's environment must be registered before the
// tests run. GoogleTest takes ownership of it, sets it up before the first test and tears it down
// after the last, so it must not be deleted here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    // The result has to be returned, as it is the only way the caller learns that a test failed.
    return RUN_ALL_TESTS();
}
