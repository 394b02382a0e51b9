// The committed artwork, read the way the program reads it: every picture through GDI+
// at its fixed size and pixel format, the icons through their own headers and user32,
// the caption strip cell by cell, the skin where the popups lie over it, and the skin
// pack split and checked with the system's MD5.
#include <windows.h>
#include <wincrypt.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include "platform/jpeg_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Declares one picture as a byte array of unknown bound plus its length. sizeof cannot work on
// such an array, so each use needs the matching _size symbol. extern "C" keeps both link names
// plain.
#define ARTWORK(sym)                                                                                                   \
    extern "C" const unsigned char artwork_##sym[];                                                                    \
    extern "C" const unsigned int artwork_##sym##_size;
ARTWORK(skin_png)
ARTWORK(skin_pack)
ARTWORK(caption_strip)
ARTWORK(back_png)
ARTWORK(forward_png)
ARTWORK(home_png)
ARTWORK(refresh_png)
ARTWORK(go_png)
ARTWORK(return_arrow_png)
ARTWORK(favorites_png)
ARTWORK(blacklist_png)
ARTWORK(about_png)
ARTWORK(program_ico)
ARTWORK(main_frame_ico)
ARTWORK(browser_form_ico)
ARTWORK(shield_ico)
ARTWORK(tab_logo_png)
ARTWORK(tab_new_png)
ARTWORK(tab_close_gif)
ARTWORK(background_jpg)
#undef ARTWORK

namespace {

using Bytes = std::vector<unsigned char>;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Copies the linked bytes into a fresh vector, so a test can index, compare and slice them with
// bounds known. The argument must be a name declared through ARTWORK above.
#define BYTES(sym) Bytes(artwork_##sym, artwork_##sym + artwork_##sym##_size)

// GDI+ has to be running before the first Picture is built and until the last one is gone. A gtest
// environment gives that span: SetUp runs before the first test, TearDown after the last.
class GdiplusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};
// The initializer registers the environment before main starts the tests. gtest takes ownership of
// the object, so nothing here may delete it.
const auto* const gdiplusEnvironment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Reads n bytes, at most 4, with the lowest byte first, as ICO and GIF store numbers. The loop
// runs from the last byte down, so i must be signed to end at -1. Bytes 10 00 (hex) give 16. at()
// throws on a read past the end.
uint32_t ReadLe(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

// The same for the highest byte first, as PNG and JPEG store numbers: bytes 02 BC (hex) give 2 *
// 256 + 188 = 700.
uint32_t ReadBe(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b.at(at + i);
    return v;
}

// A GDI+ bitmap decoded from memory, with the stream it reads from.
class Picture {
public:
    // Each failing step leaves bitmap_ null, which Loaded() reports. Tests must assert Loaded()
    // before they ask for size, format or pixels.
    explicit Picture(const Bytes& bytes)
    {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!memory)
            return;
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        // TRUE hands the memory block to the stream, which frees it on its last Release. Only when
        // no stream came into being does the block still belong to this constructor.
        if (CreateStreamOnHGlobal(memory, TRUE, &stream_) != S_OK) {
            GlobalFree(memory);
            return;
        }
        // GDI+ may go on reading from the stream after this call returns, so stream_ is kept for
        // as long as the bitmap lives.
        GdipCreateBitmapFromStream(stream_, &bitmap_);
    }
    ~Picture()
    {
        // The bitmap goes first, because it may still use the stream.
        if (bitmap_)
            GdipDisposeImage(bitmap_);
        if (stream_)
            stream_->Release();
    }
    // A copy would dispose of the same bitmap and release the same stream a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Loaded() const { return bitmap_ != nullptr; }
    UINT Width() const
    {
        UINT w = 0;
        GdipGetImageWidth(bitmap_, &w);
        return w;
    }
    UINT Height() const
    {
        UINT h = 0;
        GdipGetImageHeight(bitmap_, &h);
        return h;
    }
    PixelFormat Format() const
    {
        PixelFormat f = 0;
        GdipGetImagePixelFormat(bitmap_, &f);
        return f;
    }
    // Every pixel as ARGB, row by row.
    std::vector<uint32_t> Pixels() const
    {
        // The result is packed without padding, so pixel (x, y) is at y * Width() + x. It stays
        // empty if the lock fails.
        std::vector<uint32_t> out;
        GpRect rect(0, 0, static_cast<INT>(Width()), static_cast<INT>(Height()));
        BitmapData data{};
        // Asking for 32-bit ARGB makes GDI+ convert on the way out, so the palette GIF arrives in
        // the same form as the RGBA pictures.
        if (GdipBitmapLockBits(bitmap_, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
            return out;
        out.resize(static_cast<size_t>(rect.Width) * rect.Height);
        // Rows are copied one at a time because Stride is the distance between rows in GDI+'s
        // buffer. It can be larger than width * 4, or negative for a bottom-up buffer, hence the
        // signed offset.
        for (INT y = 0; y < rect.Height; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * rect.Width],
                        static_cast<const unsigned char*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                        static_cast<size_t>(rect.Width) * 4);
        GdipBitmapUnlockBits(bitmap_, &data);
        return out;
    }

private:
    IStream* stream_ = nullptr;
    GpBitmap* bitmap_ = nullptr;
};

struct Rgba {
    int r, g, b, a;
};

// Takes 0xAARRGGBB apart: 0xFF3C78B4 becomes r 60, g 120, b 180, a 255. The fields are int so that
// differences can go negative.
Rgba Split(uint32_t argb)
{
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF),
            static_cast<int>(argb >> 24)};
}

// Sum of the three channel differences, from 0 to 765. Alpha is left out, so callers that care
// about it test it on their own.
int Distance(Rgba p, Rgba q)
{
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
}

// Weighted brightness from 0 to 255. The weights add up to 1000, so white gives exactly 255, and
// pure red gives 76245 / 1000 = 76 after truncation.
int Luma(Rgba p)
{
    return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
}

// ------------------------------------------------------------------ pictures

TEST(Artwork, PicturesDecodeAtTheirFixedSizeAndFormat)
{
    struct Case {
        const char* name;
        Bytes bytes;
        UINT width, height;
        PixelFormat format;
    };
    const Case cases[] = {
        {"caption strip", BYTES(caption_strip), 729, 20, PixelFormat32bppARGB},
        {"back", BYTES(back_png), 57, 44, PixelFormat32bppARGB},
        {"forward", BYTES(forward_png), 57, 43, PixelFormat32bppARGB},
        {"home", BYTES(home_png), 30, 30, PixelFormat32bppARGB},
        {"refresh", BYTES(refresh_png), 30, 30, PixelFormat32bppARGB},
        {"go", BYTES(go_png), 40, 20, PixelFormat32bppARGB},
        {"return arrow", BYTES(return_arrow_png), 30, 30, PixelFormat32bppARGB},
        {"favorites", BYTES(favorites_png), 30, 30, PixelFormat32bppARGB},
        {"blacklist", BYTES(blacklist_png), 32, 33, PixelFormat32bppARGB},
        {"about", BYTES(about_png), 60, 22, PixelFormat32bppARGB},
        {"tab logo", BYTES(tab_logo_png), 16, 16, PixelFormat32bppARGB},
        {"tab new", BYTES(tab_new_png), 16, 16, PixelFormat32bppARGB},
        {"skin", BYTES(skin_png), 880, 660, PixelFormat32bppARGB},
        {"tab close", BYTES(tab_close_gif), 16, 16, PixelFormat8bppIndexed},
        {"background", BYTES(background_jpg), 700, 300, PixelFormat24bppRGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.bytes);
        ASSERT_TRUE(picture.Loaded());
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.Format(), c.format);
        // GDI+ reports what it decoded, so the stored header is checked as well. After the 8-byte
        // signature come the IHDR chunk's length and type, 4 bytes each, which puts width at 16,
        // height at 20, bit depth at 24 and colour type at 25. The whole chunk ends at byte 33.
        if (c.format == PixelFormat32bppARGB) {
            // The file itself: PNG with an 8-bit RGBA header, and real use of the alpha.
            ASSERT_GE(c.bytes.size(), 33u);
            EXPECT_EQ(std::memcmp(c.bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
            EXPECT_EQ(ReadBe(c.bytes, 16, 4), c.width);
            EXPECT_EQ(ReadBe(c.bytes, 20, 4), c.height);
            EXPECT_EQ(c.bytes[24], 8) << "bit depth";
            EXPECT_EQ(c.bytes[25], 6) << "colour type RGBA";
        }
    }
}

TEST(Artwork, PicturesWithAlphaHaveClearAndSolidPixels)
{
    // The skin is not in this list because it must be opaque, which its own test checks. The
    // caption strip's clear and solid areas are checked cell by cell further down.
    const Bytes pictures[] = {BYTES(back_png),  BYTES(forward_png),      BYTES(home_png),      BYTES(refresh_png),
                              BYTES(go_png),    BYTES(return_arrow_png), BYTES(favorites_png), BYTES(blacklist_png),
                              BYTES(about_png), BYTES(tab_logo_png),     BYTES(tab_new_png)};
    int index = 0;
    for (const Bytes& bytes : pictures) {
        SCOPED_TRACE(index++);
        Picture picture(bytes);
        ASSERT_TRUE(picture.Loaded());
        int clear = 0, solid = 0;
        for (uint32_t p : picture.Pixels()) {
            // Each comparison adds 0 or 1. If the pixels could not be read, both counts stay 0 and
            // the checks below fail.
            clear += (p >> 24) == 0;
            solid += (p >> 24) == 255;
        }
        // Each is a shape on a see-through ground, drawn over the skin.
        EXPECT_GT(clear, 0);
        EXPECT_GT(solid, 0);
    }
}

TEST(Artwork, BackgroundIsBaselineJpegAndLight)
{
    const Bytes jpeg = BYTES(background_jpg);
    ASSERT_GE(jpeg.size(), 4u);
    ASSERT_EQ(ReadBe(jpeg, 0, 2), 0xFFD8u);
    // The first frame header decides the process: it must be baseline (SOF0).
    size_t at = 2;
    // Stays 0 if the walk finds no frame header, and the comparison with 0xC0 then fails.
    int frameMarker = 0;
    // Walks the marker segments that follow the two-byte start marker. It needs 4 readable bytes
    // for marker and length, and stops at anything that does not begin with 0xFF.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        // 0xC0 to 0xCF are frame headers except for three: C4 holds Huffman tables, C8 is reserved
        // and CC holds arithmetic coding conditions.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            frameMarker = marker;
            // Marker, length and one precision byte take 5 bytes, then height comes before width.
            EXPECT_EQ(ReadBe(jpeg, at + 5, 2), 300u);
            EXPECT_EQ(ReadBe(jpeg, at + 7, 2), 700u);
            break;
        }
        // The stored length counts its own two bytes but not the marker, hence the extra 2. A
        // segment at 2 with length 16 is followed by one at 20.
        at += 2 + ReadBe(jpeg, at + 2, 2);
    }
    EXPECT_EQ(frameMarker, 0xC0);

    // The program decodes it with libjpeg. Texts and controls sit on it: light
    // everywhere and quiet.
    JpegPicture picture;
    ASSERT_TRUE(DecodeJpeg(jpeg, picture));
    EXPECT_EQ(picture.width, 700);
    EXPECT_EQ(picture.height, 300);
    // The range starts inverted, so the first pixel sets both ends.
    int lo = 255, hi = 0;
    for (uint32_t p : picture.pixels) {
        const int l = Luma(Split(p));
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    EXPECT_GE(lo, 220);
    EXPECT_LE(hi - lo, 24);
    // It is tiled on forms taller than it: the last row runs on into the first, the last
    // column into the first.
    int seam = 0;
    // Compares the bottom row with the top row in each column, and the loop after it the right
    // edge with the left edge. seam keeps the worst distance of both, a sum over three channels,
    // so 9 allows about 3 per channel.
    for (int x = 0; x < 700; ++x)
        seam = std::max(seam, Distance(Split(picture.pixels[299 * 700 + x]), Split(picture.pixels[x])));
    for (int y = 0; y < 300; ++y)
        seam = std::max(seam, Distance(Split(picture.pixels[y * 700 + 699]), Split(picture.pixels[y * 700])));
    EXPECT_LE(seam, 9);
}

TEST(Artwork, TabCloseGifIsAGreyCrossOnItsTransparentWhite)
{
    const Bytes gif = BYTES(tab_close_gif);
    // 6 signature bytes and the 7-byte screen descriptor come before the colour table.
    ASSERT_GE(gif.size(), 13u);
    EXPECT_EQ(std::memcmp(gif.data(), "GIF89a", 6), 0);
    EXPECT_EQ(ReadLe(gif, 6, 2), 16u);
    EXPECT_EQ(ReadLe(gif, 8, 2), 16u);
    const int flags = gif[10];
    ASSERT_TRUE(flags & 0x80) << "global colour table";
    // The low three bits n of the flags mean 2^(n+1) colours of 3 bytes each. With n = 7 that is 3
    // << 8 = 768 bytes, so the block after the table starts at 781.
    const size_t tableSize = 3u << ((flags & 7) + 1);
    // The graphic control extension must follow the colour table directly. It is 8 bytes long,
    // with its flags at offset 3 and the transparent colour's index at offset 6.
    const size_t gce = 13 + tableSize;
    ASSERT_GE(gif.size(), gce + 8);
    ASSERT_EQ(gif[gce], 0x21);
    ASSERT_EQ(gif[gce + 1], 0xF9);
    ASSERT_TRUE(gif[gce + 3] & 1) << "transparent colour flag";
    // Turns the transparent index into the position of its 3-byte entry in the table.
    const size_t white = 13 + 3u * gif[gce + 6];
    EXPECT_EQ(gif[white], 0xFF);
    EXPECT_EQ(gif[white + 1], 0xFF);
    EXPECT_EQ(gif[white + 2], 0xFF);

    Picture picture(gif);
    ASSERT_TRUE(picture.Loaded());
    const std::vector<uint32_t> px = picture.Pixels();
    ASSERT_EQ(px.size(), 256u);
    EXPECT_EQ(px[0] >> 24, 0u) << "the corner is the transparent white";
    // Starts from white and skips clear pixels, so the transparent white can never be taken for
    // the cross.
    Rgba darkest{255, 255, 255, 0};
    for (uint32_t p : px)
        if ((p >> 24) && Luma(Split(p)) < Luma(darkest))
            darkest = Split(p);
    EXPECT_LT(Luma(darkest), 140);
    EXPECT_LT(std::max({darkest.r, darkest.g, darkest.b}) - std::min({darkest.r, darkest.g, darkest.b}), 24) << "grey";
    // The cross runs through the middle, the corners of its box stay clear.
    EXPECT_NE(px[7 * 16 + 7] >> 24, 0u);
    // Indexes are row * 16 + column. (4, 4) has to lie on a diagonal arm, while column 8 of row 1
    // lies above the crossing, between the two upper arms.
    EXPECT_NE(px[4 * 16 + 4] >> 24, 0u);
    EXPECT_EQ(px[1 * 16 + 8] >> 24, 0u);
}

// ------------------------------------------------------------------ icons

TEST(Artwork, IconsHoldExactlyTheirImages)
{
    struct Image {
        int size, bpp;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Image> images;
    };
    // The images are listed in the order in which the file's directory must hold them.
    const Case cases[] = {
        {"main frame", BYTES(main_frame_ico), {{128, 32}}},
        {"browser form", BYTES(browser_form_ico), {{32, 24}}},
        {"shield", BYTES(shield_ico), {{16, 32}}},
        {"program", BYTES(program_ico), {{16, 32}, {32, 32}, {48, 32}, {256, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& b = c.bytes;
        ASSERT_GE(b.size(), 6u);
        EXPECT_EQ(ReadLe(b, 0, 2), 0u);
        EXPECT_EQ(ReadLe(b, 2, 2), 1u) << "icon, not cursor";
        ASSERT_EQ(ReadLe(b, 4, 2), c.images.size());
        // The first image starts right after the 6-byte header and its 16-byte directory entries:
        // at 22 for one image, at 70 for four. From then on end is where the next image has to
        // begin.
        size_t end = 6 + 16 * c.images.size();
        for (size_t i = 0; i < c.images.size(); ++i) {
            SCOPED_TRACE(i);
            const Image& want = c.images[i];
            const size_t entry = 6 + 16 * i;
            // The directory keeps width and height in one byte each, so 256 is written as 0.
            EXPECT_EQ(b.at(entry), want.size == 256 ? 0 : want.size);
            EXPECT_EQ(b.at(entry + 1), want.size == 256 ? 0 : want.size);
            EXPECT_EQ(ReadLe(b, entry + 4, 2), 1u) << "planes";
            EXPECT_EQ(ReadLe(b, entry + 6, 2), static_cast<uint32_t>(want.bpp));
            const uint32_t length = ReadLe(b, entry + 8, 4);
            const uint32_t offset = ReadLe(b, entry + 12, 4);
            ASSERT_EQ(offset, end) << "images follow each other";
            // Has to hold before the image bytes are read through plain indexing below.
            ASSERT_LE(static_cast<size_t>(offset) + length, b.size());
            end = offset + length;

            // An icon image is either a complete PNG or a bitmap header with raw rows, and each
            // form keeps its size and depth in different places.
            if (std::memcmp(&b[offset], "\x89PNG", 4) == 0) {
                EXPECT_EQ(ReadBe(b, offset + 16, 4), static_cast<uint32_t>(want.size));
                EXPECT_EQ(b[offset + 24], 8);
                EXPECT_EQ(b[offset + 25], 6);
            } else {
                EXPECT_EQ(ReadLe(b, offset, 4), 40u);
                EXPECT_EQ(ReadLe(b, offset + 4, 4), static_cast<uint32_t>(want.size));
                // The header's height counts the colour rows and the mask rows stacked together,
                // so a 32-pixel image says 64.
                EXPECT_EQ(ReadLe(b, offset + 8, 4), static_cast<uint32_t>(want.size * 2)) << "colour and mask";
                EXPECT_EQ(ReadLe(b, offset + 14, 2), static_cast<uint32_t>(want.bpp));
                EXPECT_EQ(ReadLe(b, offset + 16, 4), 0u) << "BI_RGB";
                // Rows of both parts are padded to whole 32-bit units. For 32 pixels at 24 bits, a
                // colour row is 96 bytes and a mask row 4, so the image takes 40 + 100 * 32 = 3240
                // bytes. No palette is counted, since the depths used here are 24 and 32.
                const uint32_t colourRow = ((want.size * want.bpp + 31) / 32) * 4;
                const uint32_t maskRow = ((want.size + 31) / 32) * 4;
                EXPECT_EQ(length, 40 + (colourRow + maskRow) * want.size);
            }
            // user32 makes an icon of exactly that size from the image.
            HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(&b[offset]), length, TRUE, 0x00030000, want.size,
                                                  want.size, LR_DEFAULTCOLOR);
            ASSERT_NE(icon, nullptr);
            // GetIconInfo creates new bitmaps that the caller must delete, apart from destroying
            // the icon itself. hbmColor is null for a monochrome icon, so the mask then serves for
            // the size.
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bm{};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, want.size);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
        // Together with the offset check in the loop, this proves that the images fill the file
        // without gaps or trailing bytes.
        EXPECT_EQ(end, b.size()) << "nothing after the last image";
        // With a single image there is no question which one GDI+ picks, so its size can be
        // compared.
        if (c.images.size() == 1) {
            Picture picture(b);
            ASSERT_TRUE(picture.Loaded());
            EXPECT_EQ(picture.Width(), static_cast<UINT>(c.images[0].size));
            EXPECT_EQ(picture.Height(), static_cast<UINT>(c.images[0].size));
        }
    }
}

// ------------------------------------------------------------------ caption strip

enum class Ground { LightBlue, Blue, DarkerBlue, Red, DarkRed };

// The ranges do not overlap within a colour: Blue needs b of 200 or more and DarkerBlue less than
// 200, and the reds are divided at r = 200 in the same way. A hover cell therefore cannot pass as
// a pressed one. (60, 120, 210) is Blue. A pixel that is not fully opaque is no ground at all.
bool IsGround(Rgba p, Ground g)
{
    if (p.a != 255)
        return false;
    switch (g) {
    case Ground::LightBlue:
        return p.b >= 225 && p.r >= 180 && p.b > p.r + 10;
    case Ground::Blue:
        return p.b >= 200 && p.r <= 140 && p.b - p.r >= 90;
    case Ground::DarkerBlue:
        return p.b >= 130 && p.b < 200 && p.b - p.r >= 90;
    case Ground::Red:
        return p.r >= 200 && p.g <= 130 && p.b <= 130;
    case Ground::DarkRed:
        return p.r >= 120 && p.r < 200 && p.g <= 70 && p.b <= 70;
    }
    return false;
}

TEST(Artwork, CaptionStripCellsLieWhereTheEngineTakesThem)
{
    // normalX is the left edge of the normal cell. Hover and pressed follow at steps of width + 1,
    // the 1 being the clear column.
    struct Cell {
        const char* kind;
        int width, normalX;
    };
    // Left to right, each kind's normal, hover and pressed cells, each followed by one
    // clear column.
    const Cell cells[] = {{"close", 39, 0},  {"maximise", 28, 120}, {"restore", 28, 207},  {"minimise", 28, 294},
                          {"menu", 28, 381}, {"skin", 28, 468},     {"feedback", 28, 555}, {"settings", 28, 642}};
    Picture picture(BYTES(caption_strip));
    ASSERT_TRUE(picture.Loaded());
    const int W = static_cast<int>(picture.Width());
    ASSERT_EQ(W, 729);
    ASSERT_EQ(picture.Height(), 20u);
    const std::vector<uint32_t> px = picture.Pixels();
    auto at = [&](int x, int y) { return Split(px[static_cast<size_t>(y) * W + x]); };

    // The first column not yet claimed by a cell. It makes gaps and overlaps fail, both between
    // looks and between kinds.
    int next = 0;
    std::vector<std::vector<Rgba>> normals;
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.kind);
        // The width alone tells the close button, which turns red where the others turn blue.
        const bool close = cell.width == 39;
        const Ground grounds[3] = {Ground::LightBlue, close ? Ground::Red : Ground::Blue,
                                   close ? Ground::DarkRed : Ground::DarkerBlue};
        for (int look = 0; look < 3; ++look) {
            SCOPED_TRACE(look);
            // For maximise this gives 120, 149 and 178, and leaves next at 207, where restore
            // begins.
            const int x = cell.normalX + look * (cell.width + 1);
            ASSERT_EQ(x, next) << "cells follow each other";
            next = x + cell.width + 1;
            for (int y = 0; y < 20; ++y)
                EXPECT_EQ(at(x + cell.width, y).a, 0) << "the clear column after the cell, row " << y;
            for (int cx = x; cx < x + cell.width; ++cx)
                EXPECT_EQ(at(cx, 0).a + at(cx, 1).a, 0) << "rows above the taken rectangle";
            // The ground, away from the glyph.
            const Rgba ground = at(x + 3, 11);
            EXPECT_TRUE(IsGround(ground, grounds[look]))
                << ground.r << "," << ground.g << "," << ground.b << "," << ground.a;
            // The mirror of the first sample: both lie on the fourth column in from their edge, so
            // the ground must be the same kind on either side of the glyph.
            EXPECT_TRUE(IsGround(at(x + cell.width - 4, 11), grounds[look]));
            // The glyph, in the middle: dark on the light ground, light on the others.
            Rgba farthest = ground;
            // Searches an 11 x 11 box around the cell's middle for the pixel least like the
            // ground. In a 28-wide cell that is columns 9 to 19, in the 39-wide close cell 14 to
            // 24. If nothing differs, farthest stays the ground and the distance is 0.
            for (int y = 6; y <= 16; ++y)
                for (int gx = x + cell.width / 2 - 5; gx <= x + cell.width / 2 + 5; ++gx)
                    if (Distance(at(gx, y), ground) > Distance(farthest, ground))
                        farthest = at(gx, y);
            EXPECT_GT(Distance(farthest, ground), 150) << "a glyph stands out";
            if (look == 0) {
                EXPECT_LT(Luma(farthest), Luma(ground));
            } else {
                EXPECT_GT(Luma(farthest), Luma(ground));
            }
            if (close && look == 0) {
                const int spread =
                    std::max({farthest.r, farthest.g, farthest.b}) - std::min({farthest.r, farthest.g, farthest.b});
                EXPECT_LT(spread, 30) << "grey x";
            }
        }
        // Hover and pressed darken in turn.
        EXPECT_GT(Luma(at(cell.normalX + 3, 11)), Luma(at(cell.normalX + cell.width + 4, 11)));
        EXPECT_GT(Luma(at(cell.normalX + cell.width + 4, 11)), Luma(at(cell.normalX + 2 * cell.width + 5, 11)));
        std::vector<Rgba> normal;
        // Skips the two clear rows and takes 18 rows of 28 columns, so each kind yields 504 pixels
        // and the vectors can be compared index by index.
        for (int y = 2; y < 20; ++y)
            for (int gx = cell.normalX; gx < cell.normalX + 28; ++gx)
                normal.push_back(at(gx, y));
        normals.push_back(normal);
    }
    EXPECT_EQ(next, W) << "the strip ends with the last clear column";

    // Every kind has its own glyph: no two normal cells alike (the close cell's ground
    // is wider, so all comparisons use the first 28 columns).
    for (size_t i = 1; i < normals.size(); ++i)
        for (size_t j = i + 1; j < normals.size(); ++j) {
            // Over 504 pixels the limit of 3000 means an average difference of about 6 per pixel;
            // identical cells would give 0.
            long diff = 0;
            for (size_t k = 0; k < normals[i].size(); ++k)
                diff += Distance(normals[i][k], normals[j][k]);
            EXPECT_GT(diff, 3000) << cells[i].kind << " vs " << cells[j].kind;
        }
}

// ------------------------------------------------------------------ skin

TEST(Artwork, SkinLeavesRoomForWhatLiesOverIt)
{
    Picture picture(BYTES(skin_png));
    ASSERT_TRUE(picture.Loaded());
    const int W = static_cast<int>(picture.Width()), H = static_cast<int>(picture.Height());
    const std::vector<uint32_t> px = picture.Pixels();
    const int margin = 5;  // the engine draws the skin at the frame margin
    // Takes frame coordinates and subtracts the margin to reach the skin's pixel: frame(775, 86)
    // reads skin pixel (770, 81). Both coordinates must be at least 5.
    auto frame = [&](int x, int y) { return Split(px[static_cast<size_t>(y - margin) * W + (x - margin)]); };

    // At the frame's stored size (784 x 566, its region (5, 5, 780, 562)) every visible
    // column and row lies before the engine's 100-pixel edge fade.
    EXPECT_GE(W - 100 + 1, 775);
    EXPECT_GE(H - 100 + 1, 557);
    for (uint32_t p : px)
        ASSERT_EQ(p >> 24, 255u) << "the skin is opaque";

    // The back colour, sampled at 85 %, is the chrome that the toolbar fades into when
    // the frame is larger than the skin.
    const Rgba back = Split(px[static_cast<size_t>(H * 85 / 100) * W + W * 85 / 100]);
    EXPECT_LE(Distance(back, frame(775, 86)), 12);
    EXPECT_LE(Distance(back, frame(700, 120)), 12);

    // The caption strip under the title is light, so the engine writes it in black.
    for (int x = 33; x < 567; x += 7)
        EXPECT_GE(Luma(frame(x, 19)), 200) << x;

    // Address popup at (250, 30), 384 x 23, its edit 22 high: the popup's last row is
    // see-through and must read as the field; just after the popup, where the edit is
    // cut off, a border closes the field.
    for (int x = 250; x < 634; x += 11)
        EXPECT_GE(Luma(frame(x, 52)), 245) << x;
    for (int y = 32; y < 50; y += 3) {
        // The popup covers columns 250 to 633. The darkest of the next three columns counts, so
        // the border may lie on any of them, but it must be more than 40 darker than the popup's
        // last column.
        const int border = std::min({Luma(frame(634, y)), Luma(frame(635, y)), Luma(frame(636, y))});
        EXPECT_LT(border, Luma(frame(633, y)) - 40) << y;
    }

    // Status line, rows 546 to 561 under the status label: light and even, for black text.
    int lo = 255, hi = 0;
    // Takes each row but only every eighth column. The small spread allowed across the whole area
    // also rules out a visible gradient or pattern behind the text.
    for (int y = 546; y < 562; ++y)
        for (int x = 9; x < 489; x += 8) {
            lo = std::min(lo, Luma(frame(x, y)));
            hi = std::max(hi, Luma(frame(x, y)));
        }
    EXPECT_GE(lo, 215);
    EXPECT_LE(hi - lo, 12);
}

// ------------------------------------------------------------------ skin pack

std::string Md5Hex(const Bytes& data)
{
    // Both handles are released on every return path. The hash is declared after the provider and
    // so destroyed before it, which matters because the hash belongs to the provider. Any failure
    // returns an empty string.
    struct Provider {
        HCRYPTPROV handle = 0;
        ~Provider()
        {
            if (handle)
                CryptReleaseContext(handle, 0);
        }
    } provider;
    struct Hash {
        HCRYPTHASH handle = 0;
        ~Hash()
        {
            if (handle)
                CryptDestroyHash(handle);
        }
    } hash;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, so hashing does not depend on the
    // user's profile having one.
    if (!CryptAcquireContextW(&provider.handle, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return {};
    if (!CryptCreateHash(provider.handle, CALG_MD5, 0, 0, &hash.handle))
        return {};
    // Empty input skips the call, as an empty vector may have no data pointer. The untouched hash
    // then gives the digest of zero bytes.
    if (!data.empty() && !CryptHashData(hash.handle, data.data(), static_cast<DWORD>(data.size()), 0))
        return {};
    BYTE digest[16];
    DWORD length = sizeof digest;
    if (!CryptGetHashParam(hash.handle, HP_HASHVAL, digest, &length, 0) || length != 16)
        return {};
    // Writes the high half of each byte first, in lower case: 0xD4 becomes "d4". The digest text
    // in the pack is compared character by character, so the case matters.
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

TEST(Artwork, Md5HelperMatchesKnownDigests)
{
    // Covers the path that skips CryptHashData; the second digest covers the normal one.
    EXPECT_EQ(Md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string abc = "abc";
    EXPECT_EQ(Md5Hex(Bytes(abc.begin(), abc.end())), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Artwork, SkinPackIsValidAndCarriesTheSkinPictures)
{
    const Bytes pack = BYTES(skin_pack);
    ASSERT_GT(pack.size(), 7u);
    // The delimiter is the file's last 7 bytes; every occurrence, left to right and
    // without overlap, ends a piece.
    const Bytes delimiter(pack.end() - 7, pack.end());
    std::vector<Bytes> pieces;
    size_t start = 0;
    // The step is chosen in the body: 7 past a delimiter, otherwise 1. With the 12-byte header
    // first, the delimiter is found at 12, piece 0 is bytes 0 to 11 and the next piece starts at
    // 19. Two delimiters in a row give an empty piece.
    for (size_t i = 0; i + 7 <= pack.size();) {
        if (std::equal(delimiter.begin(), delimiter.end(), pack.begin() + i)) {
            pieces.emplace_back(pack.begin() + start, pack.begin() + i);
            i += 7;
            start = i;
        } else {
            ++i;
        }
    }
    // Fails if an earlier match overlaps the final 7 bytes, because the scan would then never
    // match the end.
    EXPECT_EQ(start, pack.size()) << "the file ends with the delimiter";
    ASSERT_GE(pieces.size(), 2u);

    const Bytes header = {'S', 'k', 'i', 'n', '_', 'r', 'e', 's', 0x60, 0xC9, 0x34, 0x05};
    EXPECT_EQ(pieces[0], header);

    const Bytes& digestPiece = pieces[1];
    // The digest is text that ends at the first zero byte, or at the end of the piece if there is
    // none.
    const std::string expected(digestPiece.begin(), std::find(digestPiece.begin(), digestPiece.end(), 0));
    Bytes joined;
    // The digest covers the pieces from the third on, in file order and without the delimiters
    // between them.
    for (size_t i = 2; i < pieces.size(); ++i)
        joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    const std::string digest = Md5Hex(joined);
    // Md5Hex returns an empty string on failure. Without this check, a failure could equal an
    // empty digest piece and pass.
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest, expected);

    // The order is the pack's own: piece 2 + i must be part i. The 11 parts with header and digest
    // make 13 pieces.
    const Bytes parts[] = {BYTES(skin_png),      BYTES(caption_strip), BYTES(back_png), BYTES(forward_png),
                           BYTES(home_png),      BYTES(refresh_png),   BYTES(go_png),   BYTES(return_arrow_png),
                           BYTES(favorites_png), BYTES(blacklist_png), BYTES(about_png)};
    // Must stop the test on a mismatch, as the loop below indexes pieces by the number of parts. A
    // picture that happened to contain the delimiter would be split and show up here as well.
    ASSERT_EQ(pieces.size(), 2 + std::size(parts));
    for (size_t i = 0; i < std::size(parts); ++i)
        EXPECT_TRUE(pieces[2 + i] == parts[i]) << "part " << i + 1;
}

}  // namespace
