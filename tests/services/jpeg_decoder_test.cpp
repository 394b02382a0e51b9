// JPEG decoding through libjpeg: pictures encoded by the test are decoded and their
// pixels read back; damaged data gives a failure, never an exit or a crash.
#include "platform/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace {

constexpr int WIDTH = 700;
constexpr int HEIGHT = 300;

// Colours as 0xRRGGBB.
constexpr uint32_t GREEN = 0x20C040;
constexpr uint32_t RED = 0xE02020;
constexpr uint32_t BLUE = 0x2040E0;

// The background picture's shape: a green band over the top 100 rows, below it red on
// the left half and blue on the right.
uint32_t PatternAt(int x, int y)
{
    if (y < 100)
        return GREEN;
    return x < WIDTH / 2 ? RED : BLUE;
}

// Encodes components-per-pixel samples with libjpeg, without chroma subsampling so that
// flat colours come back within a few steps.
ByteSet Encode(int width, int height, int components, J_COLOR_SPACE space,
               unsigned char (*sample)(int x, int y, int component))
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[x * components + c] = sample(x, static_cast<int>(info.next_scanline), c);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    ByteSet bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

ByteSet BackgroundJpeg()
{
    return Encode(WIDTH, HEIGHT, 3, JCS_RGB,
                  [](int x, int y, int c) { return static_cast<unsigned char>(PatternAt(x, y) >> (16 - 8 * c)); });
}

// Each channel within tolerance, alpha exactly 255.
::testing::AssertionResult PixelNear(uint32_t pixel, uint32_t rgb, int tolerance = 6)
{
    if ((pixel >> 24) != 0xFF)
        return ::testing::AssertionFailure() << "alpha of " << std::hex << pixel;
    for (int shift = 0; shift <= 16; shift += 8) {
        int got = (pixel >> shift) & 0xFF;
        int want = (rgb >> shift) & 0xFF;
        if (std::abs(got - want) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel " << pixel << " wanted " << rgb;
    }
    return ::testing::AssertionSuccess();
}

// Points well inside each area (away from the 8 x 8 blocks on an edge).
struct Probe {
    int x;
    int y;
};
const Probe PROBES[] = {{4, 4}, {695, 50}, {350, 95}, {20, 150}, {340, 295}, {360, 150}, {695, 295}};

TEST(JpegDecoder, DecodesThePictureTopDown)
{
    JpegPicture picture;
    ASSERT_TRUE(DecodeJpeg(BackgroundJpeg(), picture));
    ASSERT_EQ(picture.width, WIDTH);
    ASSERT_EQ(picture.height, HEIGHT);
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    for (const Probe& p : PROBES) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(PixelNear(picture.pixels[static_cast<size_t>(p.y) * WIDTH + p.x], PatternAt(p.x, p.y)));
    }
}

TEST(JpegDecoder, MakesATopDown32BitDibSection)
{
    int width = 0;
    int height = 0;
    HBITMAP bitmap = CreateBitmapFromJpeg(BackgroundJpeg(), &width, &height);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, WIDTH);
    EXPECT_EQ(height, HEIGHT);
    DIBSECTION dib{};
    ASSERT_EQ(GetObject(bitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmWidth, WIDTH);
    EXPECT_EQ(dib.dsBm.bmHeight, HEIGHT);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    ASSERT_NE(dib.dsBm.bmBits, nullptr);
    // GetObject reports the height as positive either way; the rows show the order.
    const uint32_t* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    for (const Probe& p : PROBES) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(PixelNear(bits[p.y * WIDTH + p.x], PatternAt(p.x, p.y)));
    }

    // GDI sees the same picture: the first row is green, the last red on the left.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF top = GetPixel(dc, 10, 10);
    COLORREF bottom = GetPixel(dc, 10, 290);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_TRUE(PixelNear(0xFF000000u | (GetRValue(top) << 16) | (GetGValue(top) << 8) | GetBValue(top), GREEN));
    EXPECT_TRUE(PixelNear(0xFF000000u | (GetRValue(bottom) << 16) | (GetGValue(bottom) << 8) | GetBValue(bottom), RED));
}

TEST(JpegDecoder, GreyAndCmykPictures)
{
    JpegPicture grey;
    ASSERT_TRUE(DecodeJpeg(Encode(64, 32, 1, JCS_GRAYSCALE,
                                  [](int x, int, int) { return static_cast<unsigned char>(x < 32 ? 0x30 : 0xD0); }),
                           grey));
    EXPECT_TRUE(PixelNear(grey.pixels[10 * 64 + 5], 0x303030));
    EXPECT_TRUE(PixelNear(grey.pixels[10 * 64 + 60], 0xD0D0D0));

    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted: stored
    // (255, 0, 0, 255) is no cyan, full magenta and yellow, no black, which is red.
    JpegPicture cmyk;
    ASSERT_TRUE(
        DecodeJpeg(Encode(32, 32, 4, JCS_CMYK,
                          [](int, int, int c) { return static_cast<unsigned char>(c == 0 || c == 3 ? 255 : 0); }),
                   cmyk));
    EXPECT_TRUE(PixelNear(cmyk.pixels[16 * 32 + 16], 0xFF0000));
}

TEST(JpegDecoder, DamagedDataFails)
{
    ByteSet good = BackgroundJpeg();
    // Where the scan data starts: after the SOS marker's header.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {
            scan = i;
            break;
        }
    ASSERT_GT(scan, 0u);

    auto truncated = [&](size_t length) { return ByteSet(good.begin(), good.begin() + length); };
    ByteSet hugeFrame = good;
    ByteSet zeroWidth = good;
    for (size_t i = 0; i + 8 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            // SOF0: length (2), precision (1), height (2), width (2).
            hugeFrame[i + 5] = hugeFrame[i + 6] = hugeFrame[i + 7] = hugeFrame[i + 8] = 0xFF;
            zeroWidth[i + 7] = zeroWidth[i + 8] = 0;
            break;
        }
    ByteSet noSoi = good;
    noSoi[1] = 0x00;

    struct Case {
        const char* name;
        ByteSet bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a picture", {'a', 'b', 'c', 'd', 'e'}},
        {"PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
        {"start marker only", {0xFF, 0xD8}},
        {"damaged start marker", noSoi},
        {"cut inside the headers", truncated(scan / 2)},
        {"cut before the scan", truncated(scan)},
        {"cut inside the scan", truncated(scan + (good.size() - scan) / 2)},
        {"cut before the end marker", truncated(good.size() - 2 - (good.size() - scan) / 4)},
        {"frame of 65535 x 65535", hugeFrame},
        {"frame of width 0", zeroWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegPicture picture;
        picture.width = 5;
        EXPECT_FALSE(DecodeJpeg(c.bytes, picture));
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(picture.pixels.empty());
        int width = -7;
        EXPECT_EQ(CreateBitmapFromJpeg(c.bytes, &width), nullptr);
        EXPECT_EQ(width, -7);
    }
    // The undamaged picture still decodes after all of that.
    JpegPicture picture;
    EXPECT_TRUE(DecodeJpeg(good, picture));
}

}  // namespace
