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

}  // namespace test_support
