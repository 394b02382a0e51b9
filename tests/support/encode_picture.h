// Pictures encoded on the spot with GDI+'s own encoders, for tests that need image files.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdiplus_api.h"
#include "platform/handles.h"
#include "platform/types.h"
#include "tests/support/gdiplus_session.h"

namespace test_support {

// Encoder class ids of GDI+'s built-in codecs.
inline CLSID PngEncoder()
{
    return {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
inline CLSID BmpEncoder()
{
    return {0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
inline CLSID JpegEncoder()
{
    return {0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
inline CLSID GifEncoder()
{
    return {0x557cf402, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}

// Encodes a width x height picture (pixel(x, y) gives 0xAARRGGBB), held in format while it
// is drawn, with a GDI+ encoder. Empty when GDI+ fails.
inline ByteSet EncodePicture(int width, int height, const std::function<uint32_t(int, int)>& pixel,
                             CLSID encoder = PngEncoder(), Gdiplus::PixelFormat format = PixelFormat32bppARGB)
{
    StartGdiplus();
    UniqueGpBitmap bitmap;
    if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, bitmap.put()) != Ok)
        return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            GdipBitmapSetPixel(bitmap.get(), x, y, pixel(x, y));
    UniqueCom<IStream> stream;
    if (CreateStreamOnHGlobal(nullptr, TRUE, stream.put()) != S_OK)
        return {};
    if (GdipSaveImageToStream(bitmap.get(), stream.get(), &encoder, nullptr) != Ok)
        return {};
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream.get(), &memory);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const size_t size = size_t(stat.cbSize.QuadPart);
    const unsigned char* data = static_cast<const unsigned char*>(GlobalLock(memory));
    if (!data)
        return {};
    ByteSet bytes(data, data + size);
    GlobalUnlock(memory);
    return bytes;
}

// A 16 x 16 icon file with one 32-bit image: the colour comes from pixel(), the AND
// mask marks alpha-0 pixels transparent.
inline ByteSet MakeIcoFile(const std::function<uint32_t(int, int)>& pixel)
{
    const int size = 16;
    ByteSet file;
    auto put16 = [&](WORD v) {
        file.push_back(v & 0xFF);
        file.push_back(v >> 8);
    };
    auto put32 = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            file.push_back((v >> (8 * i)) & 0xFF);
    };
    DWORD imageBytes = 40 + size * size * 4 + size * 4;
    put16(0);
    put16(1);
    put16(1);  // ICONDIR
    file.push_back(size);
    file.push_back(size);
    file.push_back(0);
    file.push_back(0);
    put16(1);
    put16(32);
    put32(imageBytes);
    put32(6 + 16);  // ICONDIRENTRY
    put32(40);
    put32(size);
    put32(size * 2);
    put16(1);
    put16(32);  // BITMAPINFOHEADER
    put32(0);
    put32(size * size * 4);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            put32(pixel(x, y));
    for (int y = size - 1; y >= 0; --y) {
        // Pixels 0-7 in the first byte, 8-15 in the second, rows padded to 4 bytes.
        BYTE first = 0, second = 0;
        for (int x = 0; x < 8; ++x)
            if ((pixel(x, y) >> 24) == 0)
                first |= (BYTE)(0x80 >> x);
        for (int x = 8; x < 16; ++x)
            if ((pixel(x, y) >> 24) == 0)
                second |= (BYTE)(0x80 >> (x - 8));
        file.push_back(first);
        file.push_back(second);
        file.push_back(0);
        file.push_back(0);
    }
    return file;
}

}  // namespace test_support
