// The engine's value functions: colour, rectangles, nine-grid slicing, fade bands, the
// caption sprite's cells and the window procedure's size and placement rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/caption_button.h"
#include "engine/back_buffer.h"
#include "engine/colour.h"
#include "engine/drawing.h"
#include "engine/geometry.h"
#include "engine/nine_grid.h"
#include "engine/ui_window.h"

TEST(Colour, ConversionsFollowTheEngineRule)
{
    struct Case {
        COLORREF colour;
        int alpha;
        Argb expected;
    };
    const Case cases[] = {
        {0x646464, 255, 0xFE646464},  // 255 is stored as 254
        {0xFFFFFF, COLOR_DEFAULT_ALPHA, 0xFEFFFFFF},
        {0x0000FF, 0, 0x00FF0000},      // red in the low byte of a COLORREF
        {0x123456, 256, 0x00563412},    // only the low 8 bits of alpha count
        {0xFF112233, 128, 0x80332211},  // the COLORREF's high byte is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(ColorToArgb(c.colour, c.alpha), c.expected);
    }
    EXPECT_EQ(ColorToArgb(0xFFFFFF), 0xFEFFFFFFu);
    uint8_t alpha = 0;
    EXPECT_EQ(ArgbToColorRef(0x80123456, &alpha), 0x00563412u);
    EXPECT_EQ(alpha, 0x80);
    EXPECT_EQ(SetArgbAlpha(0xFF123456, 0), 0x00123456u);
    int a, r, g, b;
    EXPECT_EQ(SplitArgb(0x80123456, &a, &r, &g, &b), 0x80);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
}

TEST(Colour, DarknessCountsChannelsAbove125)
{
    struct Case {
        uint32_t colour;
        bool dark;
    };
    const Case cases[] = {{0x7E7E7E, false}, {0x7D7D7D, true},  {0xFFFFFF, false},
                          {0xFF0000, true},  {0xFFFF00, false}, {0xFF7D7D7D, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(IsDarkColor(c.colour), c.dark);
    }
}

TEST(Geometry, OverlapNeedsMoreThanTheTolerance)
{
    struct Case {
        RectF a, b;
        bool overlap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false},  // touching edge
        {{0, 0, 10, 10}, {9.5f, 0, 5, 5}, true}, {{0, 0, 10, 10}, {0, 0, 10, 10}, true},
        {{0, 0, 10, 10}, {5, 2, 0, 3}, true},    // zero width strictly inside
        {{0, 0, 10, 10}, {0, 2, 0, 3}, false},   // zero width on the left edge
        {{0, 0, 10, 10}, {10, 2, 0, 3}, false},  // zero width on the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.x);
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap);
    }
}

TEST(Geometry, ContainmentTakesLeftAndTopEdgesOnly)
{
    const RectF r{10, 20, 30, 40};
    EXPECT_TRUE(RectFContains(r, 10, 20));
    EXPECT_TRUE(RectFContains(r, 39, 59));
    EXPECT_FALSE(RectFContains(r, 40, 30));
    EXPECT_FALSE(RectFContains(r, 20, 60));
    EXPECT_FALSE(RectFContains(r, 9, 30));
}

TEST(Geometry, ConversionsTruncateTowardZero)
{
    const RECT r = RectFToRect(RectF{1.5f, 2.5f, 3.6f, 4.6f});
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 7);
    EXPECT_EQ(RectToRectF(RECT{3, 4, 13, 24}), (RectF{3, 4, 10, 20}));
    RectF moved{1, 1, 10, 10};
    AdjustRectF(moved, 1, 1, -2, -2);
    EXPECT_EQ(moved, (RectF{2, 2, 8, 8}));
    EXPECT_EQ(LParamX(MAKELPARAM(-5, 7)), -5);
    EXPECT_EQ(LParamY(MAKELPARAM(3, -9)), -9);
}

TEST(NineGrid, PiecesKeepCornersAndStretchEdges)
{
    const auto pieces = NineGridPieces(30, 30, RectF{0, 0, 100, 60}, RectF{10, 10, 10, 10});
    EXPECT_EQ(pieces[0].dest, (RectF{0, 0, 10, 10}));
    EXPECT_EQ(pieces[2].dest, (RectF{90, 0, 10, 10}));
    EXPECT_EQ(pieces[6].dest, (RectF{0, 50, 10, 10}));
    EXPECT_EQ(pieces[8].dest, (RectF{90, 50, 10, 10}));
    EXPECT_EQ(pieces[1].dest, (RectF{10, 0, 80, 10}));
    EXPECT_EQ(pieces[1].source, (RectF{10, 0, 10, 10}));
    EXPECT_EQ(pieces[4].dest, (RectF{10, 10, 80, 40}));
    EXPECT_EQ(pieces[4].source, (RectF{10, 10, 10, 10}));
    EXPECT_EQ(pieces[8].source, (RectF{20, 20, 10, 10}));

    // A centre reaching the right and bottom edges leaves that column and row empty.
    const auto edge = NineGridPieces(30, 30, RectF{0, 0, 100, 60}, RectF{10, 10, 20, 20});
    EXPECT_EQ(edge[2].dest.width, 0);
    EXPECT_EQ(edge[4].dest, (RectF{10, 10, 90, 50}));
}

TEST(NineGrid, NonSquareCentreOnANonSquareImage)
{
    // A 40 x 24 image with the centre (12, 6, 10, 4): the corners are 12 or 18 wide and 6
    // or 14 high, so any mix-up of width and height, or of a centre's sides, shows.
    const auto pieces = NineGridPieces(40, 24, RectF{0, 0, 100, 60}, RectF{12, 6, 10, 4});
    struct Case {
        int piece;
        RectF source, dest;
    };
    const Case cases[] = {
        {0, {0, 0, 12, 6}, {0, 0, 12, 6}},       {1, {12, 0, 10, 6}, {12, 0, 70, 6}},
        {2, {22, 0, 18, 6}, {82, 0, 18, 6}},     {3, {0, 6, 12, 4}, {0, 6, 12, 40}},
        {4, {12, 6, 10, 4}, {12, 6, 70, 40}},    {5, {22, 6, 18, 4}, {82, 6, 18, 40}},
        {6, {0, 10, 12, 14}, {0, 46, 12, 14}},   {7, {12, 10, 10, 14}, {12, 46, 70, 14}},
        {8, {22, 10, 18, 14}, {82, 46, 18, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(pieces[size_t(c.piece)].source, c.source);
        EXPECT_EQ(pieces[size_t(c.piece)].dest, c.dest);
    }
}

TEST(NineGrid, FadeBandIsHundredOrHalfTheSide)
{
    struct Case {
        int side, band;
    };
    for (const Case& c : {Case{101, 100}, Case{100, 50}, Case{60, 30}, Case{300, 100}, Case{1, 0}}) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(FadeBand(c.side), c.band);
    }
}

// A fade band drawn into a window's own buffer is blended in its memory; with a clip
// region on the DC it goes through the system's AlphaBlend. Both must leave the same pixels,
// for bands inside the buffer and for bands running past its edges.
TEST(NineGrid, FadeBandInMemoryMatchesTheSystemsBlend)
{
    constexpr int W = 120, H = 90;
    // A premultiplied background that varies in every channel, alpha included.
    auto fill = [](BackBuffer& buffer) {
        buffer.Create(nullptr, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int i = y * W + x;
                const uint32_t a = 130 + uint32_t(i * 7) % 126, c = uint32_t(i * 13) % (a + 1);
                buffer.Row(y)[x] = a << 24 | c << 16 | (a - c) << 8 | (c / 2);
            }
    };
    struct Case {
        RectF rect;
        COLORREF colour;
        bool vertical;
    };
    const Case cases[] = {
        {MakeRectF(5, 40, 100, 50), 0x20C0F0, true},    // bottom band ending on the last row
        {MakeRectF(60, 5, 61, 95), 0xF0E0D0, false},    // right band running past both edges
        {MakeRectF(-10, -20, 50, 70), 0x000000, true},  // starting above and left of the buffer
        {MakeRectF(3, 3, 2, 30), 0xFFFFFF, false},      // a band one pixel long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.x) + "," + std::to_string(c.rect.y));
        BackBuffer memory, system;
        fill(memory);
        fill(system);
        UniqueGdiObject clip(CreateRectRgn(0, 0, W, H));
        SelectClipRgn(system.Dc(), static_cast<HRGN>(clip.get()));
        FillFadeBand(memory, c.rect, c.colour, c.vertical);
        FillFadeBand(system, c.rect, c.colour, c.vertical);
        GdiFlush();
        int differing = 0, changed = 0;
        BackBuffer untouched;
        fill(untouched);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                differing += memory.Row(y)[x] != system.Row(y)[x] ? 1 : 0;
                changed += memory.Row(y)[x] != untouched.Row(y)[x] ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(changed, 0);
    }
}

TEST(CaptionSprite, CellsFollowTheStrip)
{
    struct Case {
        int kind;
        CaptionCell cell;
        bool zoomed;
        RectF expected;
    };
    const Case cases[] = {
        {CAPTION_CLOSE, CAPTION_CELL_NORMAL, false, {0, 2, 39, 19}},
        {CAPTION_CLOSE, CAPTION_CELL_PRESSED, false, {80, 2, 39, 19}},
        {CAPTION_MAXIMIZE, CAPTION_CELL_HOVER, false, {149, 2, 28, 19}},
        {CAPTION_MAXIMIZE, CAPTION_CELL_NORMAL, true, {207, 2, 28, 19}},
        {CAPTION_MINIMIZE, CAPTION_CELL_PRESSED, false, {352, 2, 28, 19}},
        {CAPTION_SETTINGS, CAPTION_CELL_PRESSED, false, {700, 2, 28, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CaptionSpriteCell(c.kind, c.cell, c.zoomed), c.expected);
    }
}

TEST(WindowRules, MinimumTrackWidthAndPlacement)
{
    EXPECT_EQ(MinimumTrackWidth(3, CAPTION_CLOSE | CAPTION_MAXIMIZE | CAPTION_MINIMIZE), 135);
    EXPECT_EQ(MinimumTrackWidth(0, 0), 40);

    struct Case {
        UINT flags;
        bool applies;
    };
    const Case cases[] = {
        {0x8000 | SWP_SHOWWINDOW, true},
        {0x8000 | SWP_SHOWWINDOW | SWP_NOMOVE, false},
        {SWP_SHOWWINDOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        WINDOWPOS pos{};
        pos.flags = c.flags;
        pos.cx = 400;
        pos.x = 7;
        pos.y = 9;
        EXPECT_EQ(ApplyPlacementRule(pos, 1280, 1024), c.applies);
        EXPECT_EQ(pos.x, c.applies ? 880 : 7);
        EXPECT_EQ(pos.y, c.applies ? 1024 : 9);
    }
}
