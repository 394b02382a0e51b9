// Text drawing read back from bitmaps: alignment, the shadows and the glow with its
// geometry, the three-sample darkness rule, and the window title with and without the
// theme's glowing text.
#include "tests/engine/element_test_support.h"

#include <string>
#include <vector>

#include "engine/caption_layout.h"
#include "engine/caption_text.h"
#include "engine/drawing.h"
#include "engine/element_text.h"
#include "engine/push_button.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

using engine_test::PlainWindow;

namespace {

// A 200 x 100 ARGB bitmap cleared to one colour, with a graphics as the engine draws text.
struct Canvas {
    // The hint and smoothing are fixed here so that two canvases with the same drawing calls can
    // be compared pixel by pixel. Given no stride and no memory, GDI+ allocates the pixels itself.
    explicit Canvas(Argb clear, int width = 200, int height = 100) : width(width), height(height)
    {
        // The bitmap is created through a raw pointer because its owner holds the general image
        // type; reset hands it over at once.
        GpBitmap* raw = nullptr;
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &raw);
        bitmap.reset(raw);
        GdipGetImageGraphicsContext(raw, graphics.put());
        GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(graphics.get(), TextRenderingHintAntiAliasGridFit);
        GdipGraphicsClear(graphics.get(), clear);
    }
    // GDI+ may hold drawing back, so each read first flushes and waits. Without that a pixel could
    // still show the old content.
    uint32_t Pixel(int x, int y) const
    {
        ARGB argb = 0;
        GdipFlush(graphics.get(), FlushIntentionSync);
        GdipBitmapGetPixel(static_cast<GpBitmap*>(bitmap.get()), x, y, &argb);
        return argb;
    }
    // The centre of the ink, each pixel weighed by how far its green channel is from clear's.
    std::pair<double, double> InkCentre(uint32_t clear) const
    {
        // A weighted mean does not depend on how strong the ink is: halving every weight leaves
        // the centre where it was. This makes a faint shadow comparable with solid text. Without
        // any ink the sum is zero and the result is (-1, -1).
        double sx = 0, sy = 0, sw = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double weight = std::abs(engine_test::Channel(Pixel(x, y), 8) - engine_test::Channel(clear, 8));
                sx += weight * x;
                sy += weight * y;
                sw += weight;
            }
        return sw > 0 ? std::make_pair(sx / sw, sy / sw) : std::make_pair(-1.0, -1.0);
    }
    // The box of pixels whose colour differs from clear by more than a little.
    RECT Ink(uint32_t clear) const
    {
        // The box starts inside out, so a canvas without ink keeps right = -1 and right < left,
        // which the tests use to detect it. Right and bottom are the last inked pixels themselves,
        // not one past them as usual in a RECT.
        RECT box{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!engine_test::Near(Pixel(x, y), clear & 0xFFFFFF, 24)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
    int width, height;
    UniqueGpImage bitmap;
    // Declared after the bitmap, so it is destroyed first; the graphics draws into that bitmap and
    // must not outlive it.
    UniqueGraphics graphics;
};

}  // namespace

TEST(TextLayout, VerticalCentringUsesTheTruncatedMeasuredHeight)
{
    // The height 15.7 is cut to 15 before centring: 20 + (40 - 15) / 2 = 32.5. With 15.7 kept, the
    // top would be 32.15.
    EXPECT_EQ(AlignedTextRect(MakeRectF(10, 20, 100, 40), 4, 15.7f), (RectF{10, 32.5f, 100, 15}));
    // Alignment 1 has no vertical centring, so the rectangle comes back whole and the measured
    // height is ignored.
    EXPECT_EQ(AlignedTextRect(MakeRectF(10, 20, 100, 40), 1, 15.7f), (RectF{10, 20, 100, 40}));
    // A failed measurement (height 0) puts the text's top on the middle line.
    EXPECT_EQ(AlignedTextRect(MakeRectF(0, 0, 50, 30), 3, 0), (RectF{0, 15, 50, 0}));
}

TEST(TextLayout, AlignmentsPlaceTheInk)
{
    struct Case {
        int alignment;
        int horizontal;  // 0 left, 1 centre, 2 right
        bool vertical;
    };
    const RectF rect = MakeRectF(20, 10, 160, 80);
    // Alignments 0 to 2 stay at the top and 3 to 5 repeat them centred vertically, so the
    // horizontal place is the alignment modulo 3.
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 0, true}, Case{4, 1, true},
                          Case{5, 2, true}}) {
        SCOPED_TRACE(c.alignment);
        Canvas canvas(0xFFFFFFFF);
        DrawElementText(rect, canvas.graphics.get(), "Kestow", DefaultFont, 0xFF000000, c.alignment);
        const RECT ink = canvas.Ink(0xFFFFFF);
        // Stops here if nothing was drawn, because the middle of an inside-out box would mean
        // nothing.
        ASSERT_GE(ink.right, ink.left);
        const double middleX = (ink.left + ink.right) / 2.0, middleY = (ink.top + ink.bottom) / 2.0;
        // The rectangle spans 20 to 180 across and 10 to 90 down, so its centre is (100, 50). The
        // few pixels of tolerance leave room for the space around the glyphs.
        if (c.horizontal == 0)
            EXPECT_LE(ink.left, 23);
        else if (c.horizontal == 1)
            EXPECT_NEAR(middleX, 100, 3);
        else
            EXPECT_GE(ink.right, 175);
        if (c.vertical)
            EXPECT_NEAR(middleY, 50, 3);
        else
            EXPECT_LE(ink.top, 16);
    }
}

TEST(TextEffects, ShadowsTakeTheAutomaticColourOnePixelAside)
{
    struct Case {
        int effect;
        Argb textColour;  // invisible, so only the shadow shows
        Argb clear;
        int dx;
        bool whiteShadow;
    };
    // An alpha of zero hides the text, but its colour still decides the shadow: black text gets a
    // white shadow and white text a black one. The same dx is expected for both axes, since each
    // shadow moves along the diagonal.
    const Case cases[] = {
        {TEXT_EFFECT_SHADOW_DOWN_RIGHT, 0x00000000, 0xFF000000, 1, true},
        {TEXT_EFFECT_SHADOW_UP_LEFT, 0x00000000, 0xFF000000, -1, true},
        {TEXT_EFFECT_SHADOW_DOWN_RIGHT, 0x00FFFFFF, 0xFFFFFFFF, 1, false},
    };
    const RectF rect = MakeRectF(40, 30, 120, 40);
    for (const Case& c : cases) {
        // Combines effect and shadow colour, because two cases share the same effect and would
        // otherwise carry the same trace.
        SCOPED_TRACE(c.effect * 10 + c.whiteShadow);
        Canvas text(c.clear), shadow(c.clear);
        // The reference is plain text in the shadow's colour at the same place, so the distance
        // between the two centres is the shadow's offset alone.
        DrawElementText(rect, text.graphics.get(), "Kestow", DefaultFont, c.whiteShadow ? 0xFFFFFFFF : 0xFF000000);
        DrawElementText(rect, shadow.graphics.get(), "Kestow", DefaultFont, c.textColour, 0, 0, 0, 0, c.effect);
        const RECT b = shadow.Ink(c.clear);
        const auto textCentre = text.InkCentre(c.clear), shadowCentre = shadow.InkCentre(c.clear);
        EXPECT_NEAR(shadowCentre.first - textCentre.first, c.dx, 0.3);
        EXPECT_NEAR(shadowCentre.second - textCentre.second, c.dx, 0.3);
        // White at alpha 90 over black reaches about 90; black at 70 over white about 185.
        int extreme = c.whiteShadow ? 0 : 255;
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) {
                const int g = engine_test::Channel(shadow.Pixel(x, y), 8);
                extreme = c.whiteShadow ? std::max(extreme, g) : std::min(extreme, g);
            }
        EXPECT_NEAR(extreme, c.whiteShadow ? 90 : 255 - 70, 12);
        // An effect colour of -1 is the automatic one.
        Canvas minusOne(c.clear);
        DrawElementText(rect, minusOne.graphics.get(), "Kestow", DefaultFont, c.textColour, 0, 0, 0, 0, c.effect,
                        Argb(-1));
        // Compares one pixel in the middle of the shadow's box: the explicit -1 must give the same
        // result as leaving the colour out.
        EXPECT_EQ(minusOne.Pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2),
                  shadow.Pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    }
}

TEST(TextEffects, GlowGeometry)
{
    struct Case {
        RectF rect;
        int textW, textH, smallW, smallH;
        RectF stretched;
    };
    // For 30 x 17 the text picture is 32 x 19, two more each way, and the small one a third of
    // that cut to whole pixels: 32 / 3 = 10 and 19 / 3 = 6. The stretched area moves out by 2,
    // grows by 2 across and 3 down, and keeps fractions: 100.5 gives 102.5. A width of 0.5 gives
    // 2, and 2 / 3 leaves a small width of 0.
    const Case cases[] = {
        {{50, 40, 30, 17}, 32, 19, 10, 6, {48, 38, 32, 20}},
        {{0, 0, 100.5f, 16}, 102, 18, 34, 6, {-2, -2, 102.5f, 19}},
        {{5, 5, 0.5f, 10}, 2, 12, 0, 4, {3, 3, 2.5f, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.width);
        const GlowGeometry g = GlowGeometryFor(c.rect);
        EXPECT_EQ(g.textWidth, c.textW);
        EXPECT_EQ(g.textHeight, c.textH);
        EXPECT_EQ(g.smallWidth, c.smallW);
        EXPECT_EQ(g.smallHeight, c.smallH);
        EXPECT_EQ(g.stretched, c.stretched);
    }
}

TEST(TextEffects, GlowIsASoftHaloInsideTheStretchedArea)
{
    // An invisible text leaves only the glow: black, soft, within (x - 2, y - 2, w + 2, h + 3).
    const RectF rect = MakeRectF(60, 30, 60, 24);
    Canvas canvas(0xFFFFFFFF);
    DrawElementText(rect, canvas.graphics.get(), "WWWW", DefaultFont, 0x00FFFFFF, 0, 0, 0, 0, TEXT_EFFECT_GLOW,
                    0xFF000000);
    const RECT ink = canvas.Ink(0xFFFFFF);
    ASSERT_GE(ink.right, ink.left);
    EXPECT_GE(ink.left, 58);
    EXPECT_GE(ink.top, 28);
    // The area starts at 60 - 2 = 58 and is 62 wide, so its last column is 119; downwards it
    // starts at 28, is 27 high and ends at row 54.
    EXPECT_LE(ink.right, 60 - 2 + 62 - 1);
    EXPECT_LE(ink.bottom, 30 - 2 + 27 - 1);
    // Soft: the darkest point stays well above black, the shrinking averaged it away.
    int darkest = 255;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            darkest = std::min(darkest, engine_test::Channel(canvas.Pixel(x, y), 8));
    EXPECT_GT(darkest, 20);
    // The upper bound makes sure that the glow is clearly visible, so the test cannot pass on a
    // few barely tinted pixels.
    EXPECT_LT(darkest, 230);
    // Under a pixel high there is no glow at all.
    Canvas flat(0xFFFFFFFF);
    // By the geometry above, a height of 0.5 gives a text picture 2 high and a small one 2 / 3 = 0
    // high, which leaves nothing to stretch.
    DrawElementText(MakeRectF(60, 30, 60, 0.5), flat.graphics.get(), "WWWW", DefaultFont, 0x00FFFFFF, 0, 0, 0, 0,
                    TEXT_EFFECT_GLOW, 0xFF000000);
    // The box keeps its starting value of -1 when no pixel differs from the clear colour.
    EXPECT_LT(flat.Ink(0xFFFFFF).right, 0);
}

TEST(BackgroundDarkness, AllThreeSamplesMustBeDark)
{
    // rect (100, 50, 100, 20): the samples are (120, 60), (150, 60) and (180, 60).
    struct Case {
        const char* name;
        std::vector<int> lightColumns;
        bool dark;
    };
    // Each sample is made light on its own once, so ignoring any one of them fails a case. The
    // last case puts light next to and between the samples, which must not count: the rule looks
    // at three points and not at an average.
    const Case cases[] = {
        {"all dark", {}, true},
        {"20 % light", {120}, false},
        {"50 % light", {150}, false},
        {"80 % light", {180}, false},
        {"light between the samples", {121, 135, 165, 179}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainWindow w(0x202020);
        for (int x : c.lightColumns)
            FillRectF(w.ui.Record()->backgroundGraphics, MakeRectF(x, 0, 2, 301), 0xFFF0F0F0);
        // Finishes the GDI+ drawing, so the columns are in the buffer before the darkness is
        // judged.
        w.ui.backgroundBuffer.Flush();
        EXPECT_EQ(IsBackgroundDark(w.ui.windowIndex, MakeRectF(100, 50, 100, 20)), c.dark);
    }
}

TEST(CaptionRow, RectanglesOfTheTitleAndTheButtons)
{
    const int all = CAPTION_ICON | CAPTION_TEXT | CAPTION_CLOSE | CAPTION_MAXIMIZE | CAPTION_MINIMIZE;
    struct Case {
        const char* name;
        int width, margin, style;
        RectF title;
        std::vector<float> buttonXs;
    };
    // Buttons are laid from the right: 400 - 5 - 3 - 39 = 353 for the close button, then 28 less
    // for each further one. The title starts 28 past the margin, or 8 without an icon, and ends 2
    // before the leftmost button: 297 - 33 - 2 = 262. In a window 100 wide this gives -3 - 33 - 2
    // = -38; the negative width is passed on and not clamped, so callers must be ready for it.
    const Case cases[] = {
        {"normal", 400, 5, all, {33, 11, 262, 17}, {353, 325, 297}},
        {"zoomed", 400, 0, all, {28, 6, 272, 17}, {358, 330, 302}},
        {"no icon", 400, 5, all & ~CAPTION_ICON, {13, 11, 282, 17}, {353, 325, 297}},
        {"close only", 300, 5, CAPTION_ICON | CAPTION_TEXT | CAPTION_CLOSE, {33, 11, 218, 17}, {253}},
        {"too narrow", 100, 5, all, {33, 11, -38, 17}, {53, 25, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptionRow row = CaptionRowLayout(c.width, c.margin, c.style, CaptionButtonKinds(c.style));
        EXPECT_EQ(row.title, c.title);
        // The icon's rectangle is filled in even when the style has no icon, so the layout alone
        // does not tell whether to draw it.
        EXPECT_EQ(row.icon, MakeRectF(c.margin + 6, c.margin + 6, 16, 16));
        ASSERT_EQ(row.buttons.size(), c.buttonXs.size());
        for (size_t i = 0; i < row.buttons.size(); ++i) {
            EXPECT_EQ(row.buttons[i].x, c.buttonXs[i]);
            EXPECT_EQ(row.buttons[i].y, c.margin + 1);
            // The close button comes first in the list and is the rightmost and widest one.
            EXPECT_EQ(row.buttons[i].width, i == 0 && (c.style & CAPTION_CLOSE) ? 39 : 28);
        }
    }
}

namespace {

// A theme that records what the title asked of it and paints its text rectangle green.
struct FakeTheme {
    // The theme functions are plain function pointers without a context argument, so the record
    // has to be static. It outlives a case, and what a case relies on must be set before its draw.
    static inline int opens = 0, draws = 0, closes = 0;
    static inline bool opensClass = true;
    static inline HRESULT drawResult = S_OK;
    static inline RECT textRect{};
    static inline ThemeTextOptions options{};
    static inline int part = -1;
    static inline DWORD format = 0;
    static HANDLE WINAPI Open(HWND, LPCWSTR className)
    {
        ++opens;
        // The handle is only a non-null marker: Draw and Close below never look at it. Another
        // class name, or opensClass switched off, gives null as if the theme lacked the class.
        return opensClass && std::wstring(className) == L"TextStyle" ? reinterpret_cast<HANDLE>(0x1234) : nullptr;
    }
    static HRESULT WINAPI Draw(HANDLE, HDC dc, int partId, int, LPCWSTR, int, DWORD flags, RECT* rect, const void* opts)
    {
        ++draws;
        part = partId;
        format = flags;
        textRect = *rect;
        // The options are copied, because the caller's structure need not exist after the call.
        options = *static_cast<const ThemeTextOptions*>(opts);
        if (drawResult == S_OK) {
            // Much larger than the title, so the fill covers the whole target bitmap. Whatever
            // part of it is copied into the window then shows as green.
            RECT all{0, 0, 4000, 4000};
            UniqueGdiObject green(CreateSolidBrush(RGB(0, 0xFF, 0)));
            FillRect(dc, &all, static_cast<HBRUSH>(green.get()));
        }
        // On a failure nothing has been painted, so green in the window would mean that the result
        // was ignored.
        return drawResult;
    }
    static HRESULT WINAPI Close(HANDLE)
    {
        ++closes;
        return S_OK;
    }
};

}  // namespace

TEST(CaptionText, TheThemeIsTriedOnVersionFiveOnlyAndGdiplusTakesOver)
{
    // A copy of the current functions. BoundThemeTextFunctions gives access to the shared set
    // itself, as the assignments below show, so it must be put back for later tests.
    const ThemeTextFunctions real = BoundThemeTextFunctions();
    const int realVersion = OsMajorVersion;
    const ThemeTextFunctions fake{&FakeTheme::Open, &FakeTheme::Draw, &FakeTheme::Close};
    struct Case {
        const char* name;
        int version;
        ThemeTextFunctions functions;
        bool opensClass;
        HRESULT drawResult;
        bool themed;
    };
    const Case cases[] = {
        {"theme draws", 5, fake, true, S_OK, true},
        {"another version", 6, fake, true, S_OK, false},
        {"no theme functions", 5, ThemeTextFunctions{}, true, S_OK, false},
        {"no TextStyle class", 5, fake, false, S_OK, false},
        {"theme fails", 5, fake, true, E_FAIL, false},
    };
    const int style = CAPTION_TEXT | CAPTION_ICON | CAPTION_CLOSE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is made while the real functions and version are in place, and the counters
        // are reset afterwards, so only the explicit title draw below is counted.
        PlainWindow w(0xE0E0E0, 400, 300, FRAME_SQUARE, style);
        BoundThemeTextFunctions() = c.functions;
        OsMajorVersion = c.version;
        FakeTheme::opens = FakeTheme::draws = 0;
        FakeTheme::opensClass = c.opensClass;
        FakeTheme::drawResult = c.drawResult;
        w.ui.DrawCaptionText("Kestow Kestow", true, true);
        // Put back right after the draw and before any check, so that the reads below and the next
        // window use the real state.
        BoundThemeTextFunctions() = real;
        OsMajorVersion = realVersion;
        // The title strip (33, 11, 310 - 33 - 5 ..., 17) for a 400-wide window with one button.
        const RectF title = CaptionRowLayout(400, 5, style, {CAPTION_CLOSE}).title;
        // Pure green has a full green channel, so a pixel painted by the fake theme never counts
        // as dark title text.
        int green = 0, dark = 0;
        for (int y = int(title.y); y < int(title.y + title.height); ++y)
            for (int x = int(title.x); x < int(title.x + title.width); ++x) {
                const uint32_t p = w.Compose(x, y);
                green += engine_test::Near(p, 0x00FF00, 8);
                dark += engine_test::Channel(p, 8) < 0x80;
            }
        if (c.themed) {
            // With the close button at 353 the strip is 353 - 33 - 2 = 318 wide and 17 high: 5406
            // pixels, and not one may be missing.
            EXPECT_EQ(green, int(title.width) * int(title.height));  // the theme's pixels came back
            EXPECT_EQ(FakeTheme::part, 8);
            EXPECT_EQ(FakeTheme::format, DWORD(DT_SINGLELINE));
            EXPECT_EQ(FakeTheme::options.dwSize, 64u);
            EXPECT_EQ(FakeTheme::options.dwFlags, 0x2800u);
            EXPECT_EQ(FakeTheme::options.iGlowSize, 4);
            EXPECT_EQ(FakeTheme::textRect.left, 4);
            EXPECT_EQ(FakeTheme::textRect.top, 0);
            // Right and bottom are sums of position and size, 33 + 318 = 351 and 11 + 17 = 28,
            // although left and top are 4 and 0. The text rectangle therefore reaches past the
            // strip's own width and height.
            EXPECT_EQ(FakeTheme::textRect.right, LONG(title.x + title.width));
            EXPECT_EQ(FakeTheme::textRect.bottom, LONG(title.y + title.height));
            // The number of closes runs on through the cases while opens is reset. They can be
            // compared here because the themed case is the first in the table; a themed case added
            // further down would need closes reset as well.
            EXPECT_EQ(FakeTheme::closes, FakeTheme::opens);
        } else {
            EXPECT_EQ(green, 0);
            EXPECT_GT(dark, 10);  // black title text on the light skin, by GDI+
        }
        // The class is opened once whenever the version is 5 and the functions exist, even if
        // opening or drawing then fails. On another version the theme is not touched.
        EXPECT_EQ(FakeTheme::opens, c.version == 5 && c.functions.openThemeData ? 1 : 0);
    }
    EXPECT_EQ(sizeof(ThemeTextOptions), 64u);
}

TEST(CaptionText, AShorterTitleLeavesNoTraceAndANarrowWindowNone)
{
    const int style = CAPTION_TEXT | CAPTION_ICON | CAPTION_CLOSE;
    PlainWindow w(0xE0E0E0, 400, 300, FRAME_SQUARE, style);
    SetWindowTextA(w.Hwnd(), "WWWWWWWWWWWWWWWWWWWW");
    const RectF title = CaptionRowLayout(400, 5, style, {CAPTION_CLOSE}).title;
    // Gives the rightmost column with a dark pixel, since x only grows, or -1 when the strip has
    // none.
    auto darkColumns = [&] {
        int right = -1;
        for (int x = int(title.x); x < int(title.x + title.width); ++x)
            for (int y = int(title.y); y < int(title.y + title.height); ++y)
                if (engine_test::Channel(w.Compose(x, y), 8) < 0x80)
                    right = x;
        return right;
    };
    const int longRight = darkColumns();
    SetWindowTextA(w.Hwnd(), "W");
    const int shortRight = darkColumns();
    // Twenty letters against one: if anything of the long title remained, both right edges would
    // lie close together.
    EXPECT_GT(longRight, shortRight + 50);
    // The background under the title is light: black text with alpha 225.
    EXPECT_GT(shortRight, int(title.x));

    // At 80 wide the close button starts at 80 - 5 - 3 - 39 = 33, and the title would be 33 - 33 -
    // 2 = -2 wide, so no text may appear.
    PlainWindow narrow(0xE0E0E0, 80, 100, FRAME_SQUARE, style);
    SetWindowTextA(narrow.Hwnd(), "WWWW");
    // Covers the title's rows, 11 to 27, and stops two pixels short of the button.
    for (int x = 7; x < 80 - 5 - 3 - 39 - 2; ++x)
        for (int y = 11; y < 28; ++y)
            ASSERT_EQ(narrow.Compose(x, y), narrow.Background(x, y)) << x << "," << y;
}

// The kept title picture is drawn anew for every width and title: after resizes either way
// and a shorter title, and after a partial repaint over it, the caption strip is exactly
// what a window made at that size with that title shows.
TEST(CaptionText, AResizedOrRetitledWindowShowsTheTitleAFreshWindowShows)
{
    const int style = CAPTION_TEXT | CAPTION_ICON | CAPTION_CLOSE;
    const int height = 120, strip = 40;
    PlainWindow w(0xE0E0E0, 600, height, FRAME_SQUARE, style);
    SetWindowTextA(w.Hwnd(), "Kestow WWWW");
    // Returns the number of differing pixels, so 0 means that the strips are equal. The comparison
    // window is created with its final width and given its title once, so it has no older title
    // picture to reuse.
    auto sameStrip = [&](int width, const char* title) {
        PlainWindow fresh(0xE0E0E0, width, height, FRAME_SQUARE, style);
        SetWindowTextA(fresh.Hwnd(), title);
        fresh.ui.Redraw();
        int differing = 0, dark = 0;
        for (int y = 0; y < strip; ++y)
            for (int x = 0; x < width; ++x) {
                differing += w.Compose(x, y) != fresh.Compose(x, y) ? 1 : 0;
                dark += engine_test::Grey(w.Compose(x, y)) < 0x80 ? 1 : 0;
            }
        // Two strips without a title would be equal as well, so the dark pixels are required
        // separately.
        EXPECT_GT(dark, 20);  // the title is there
        return differing;
    };
    // Shrinks, grows and shrinks again. 421 lies one pixel beside the earlier 420, so a title
    // picture kept for a nearly equal width would be noticed.
    for (int width : {420, 560, 421}) {
        SCOPED_TRACE(width);
        SetWindowPos(w.Hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // If the window did not take the new width, the comparison would read columns that do not
        // belong to it.
        ASSERT_EQ(w.ui.size.cx, width);
        EXPECT_EQ(sameStrip(width, "Kestow WWWW"), 0);
    }
    SetWindowTextA(w.Hwnd(), "Kestow");
    EXPECT_EQ(sameStrip(421, "Kestow"), 0);
    const RectF title = CaptionRowLayout(421, 5, style, {CAPTION_CLOSE}).title;
    // Repaints only the title's rectangle; the title must come back exactly once, neither missing
    // nor laid over itself and darker.
    RepaintWindowRect(w.ui.windowIndex, title, 1, true);
    EXPECT_EQ(sameStrip(421, "Kestow"), 0);
}

TEST(CaptionText, AButtonOverTheTitleRepaintsWithoutWipingIt)
{
    // The toolbar's buttons reach up into the title strip. A partial repaint restores the
    // skin layer under a button, and the title's part there must come back with it.
    const int style = CAPTION_TEXT | CAPTION_ICON | CAPTION_CLOSE;
    PlainWindow w(0xE0E0E0, 400, 300, FRAME_SQUARE, style);
    w.ui.ElementFade(0);
    SetWindowTextA(w.Hwnd(), "WWWWWWWWWWWWWWWWWWWW");
    UiButton b;
    // The button spans 40 to 100 across and 14 to 54 down, and the title strip covers rows 11 to
    // 27, so they overlap from row 14 on.
    const int L = 40, T = 14, W = 60, H = 40;
    ASSERT_GT(b.Create(w.Hwnd(), "", L, T, W, H), 0);
    w.ui.Redraw();
    const RectF title = CaptionRowLayout(400, 5, style, {CAPTION_CLOSE}).title;
    const int bottom = int(title.y + title.height);
    // The strip's rows inside the button, away from the button's own outline.
    auto snapshot = [&] {
        // Takes 56 columns by 12 rows, x from 42 to 97 and y from 16 to 27, in a fixed order, so
        // two snapshots can be compared as whole vectors.
        std::vector<uint32_t> pixels;
        for (int y = T + 2; y < bottom; ++y)
            for (int x = L + 2; x < L + W - 2; ++x)
                pixels.push_back(w.Compose(x, y));
        return pixels;
    };
    const std::vector<uint32_t> drawn = snapshot();
    int dark = 0;
    for (uint32_t p : drawn)
        dark += engine_test::Channel(p, 8) < 0x80;
    // Makes sure that title pixels lie in the snapshot; otherwise a wiped title would go unnoticed
    // in the comparisons below.
    ASSERT_GT(dark, 5);  // the title's lower half lies under the button
    const int index = FindElementIndex(w.ui.windowIndex, b.Id());
    // The mouse moves onto the button, at (45, 19), and the paint that follows carries the reason
    // that it left. The button should look as before, so any difference comes from the background
    // restored beneath it.
    DispatchElementMessage(w.ui.windowIndex, index, w.Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(L + 5, T + 5), 1);
    DispatchElementMessage(w.ui.windowIndex, index, w.Hwnd(), WM_PAINT, 0, PAINT_REASON_MOUSE_LEFT, 1);
    EXPECT_EQ(snapshot(), drawn);
    // A full rectangle repaint over the strip gives the same.
    RepaintWindowRect(w.ui.windowIndex, MakeRectF(0, 0, 400, 40), 1, true);
    // The rectangle is 40 high and contains the whole strip, so here title and button are both
    // repainted in one pass.
    EXPECT_EQ(snapshot(), drawn);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    // The result is the exit code: 0 only when every test passed.
    return RUN_ALL_TESTS();
}
