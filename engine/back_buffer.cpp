/*
 * Holds a memory DC with a 32-bit DIB selected into it, so that GDI, GDI+ and plain pointers reach
 * the same pixels. Create builds the bitmap and the GDI+ objects over it, and ReleaseBitmap takes
 * them down in reverse. Pixels lie bottom-up in memory, while PixelAt and Row count rows from the
 * top. Drawing may still be queued, so Flush must run before the memory is touched directly.
 */
#include "engine/back_buffer.h"

#include <algorithm>

#include "platform/gdiplus_api.h"

bool BackBuffer::Create(HDC compatibleDc, int width, int height)
{
    if (!dc_)
        dc_.reset(CreateCompatibleDC(compatibleDc));
    if (!dc_)
        return false;
    // A repeated Create keeps the DC but drops the old bitmap first, so a failure below leaves an
    // empty buffer.
    ReleaseBitmap();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    dib_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!dib_) {
        bits_ = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    oldBitmap_ = SelectObject(dc_.get(), dib_.get());
    // GDI+ draws straight into the DIB's memory through a bitmap that shares it (bottom-up,
    // so the first scan line is the last in memory). A graphics on the DC instead would
    // blend every drawing through a temporary copy of its bounds, which for outlines that
    // span the window costs as much as the whole skin.
    const INT stride = width * 4;
    // With width 2 and height 3 the stride is 8, so the top line starts at byte 16 and the
    // negative stride steps to 8, then 0.
    BYTE* firstLine = static_cast<BYTE*>(bits_) + ptrdiff_t(stride) * (height - 1);
    GpBitmap* canvas = nullptr;
    if (width > 0 && height > 0 &&
        GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat32bppPARGB, firstLine, &canvas) == Ok)
        canvas_.reset(canvas);
    // A GDI+ failure leaves the graphics null, yet Create still returns true.
    if (canvas_ && GdipGetImageGraphicsContext(canvas_.get(), graphics_.put()) == Ok) {
        GdipSetSmoothingMode(graphics_.get(), SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(graphics_.get(), TextRenderingHintAntiAliasGridFit);
    }
    if (GdipCreateFromHDC(dc_.get(), pictureGraphics_.put()) == Ok)
        GdipSetSmoothingMode(pictureGraphics_.get(), SmoothingModeAntiAlias);
    return true;
}

void BackBuffer::Flush() const
{
    if (graphics_)
        GdipFlush(graphics_.get(), FlushIntentionSync);
    if (pictureGraphics_)
        GdipFlush(pictureGraphics_.get(), FlushIntentionSync);
    GdiFlush();
}

// The canvas borrows the DIB's memory, so it goes first; the DIB must leave the DC before it can
// be deleted.
void BackBuffer::ReleaseBitmap()
{
    pictureGraphics_.reset();
    graphics_.reset();
    canvas_.reset();
    if (oldBitmap_)
        SelectObject(dc_.get(), oldBitmap_);
    oldBitmap_ = nullptr;
    dib_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

void BackBuffer::Release()
{
    ReleaseBitmap();
    dc_.reset();
}

uint32_t BackBuffer::PixelAt(int x, int y) const
{
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    Flush();
    const uint32_t* row = static_cast<const uint32_t*>(bits_) + size_t(height_ - 1 - y) * size_t(width_);
    return row[x];
}

// Unlike PixelAt this does not flush; the caller does so before mixing it with drawing.
uint32_t* BackBuffer::Row(int y) const
{
    if (!bits_ || y < 0 || y >= height_)
        return nullptr;
    return static_cast<uint32_t*>(bits_) + size_t(height_ - 1 - y) * size_t(width_);
}

bool BackBuffer::DrawsPlainly() const
{
    if (!dc_)
        return false;
    const HDC dc = dc_.get();
    POINT viewport{}, window{};
    GetViewportOrgEx(dc, &viewport);
    GetWindowOrgEx(dc, &window);
    UniqueGdiObject clip(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 0 when the DC has no clip region.
    return !viewport.x && !viewport.y && !window.x && !window.y && GetMapMode(dc) == MM_TEXT &&
        GetGraphicsMode(dc) == GM_COMPATIBLE && clip && GetClipRgn(dc, static_cast<HRGN>(clip.get())) == 0;
}

uint32_t BackBuffer::Premultiplied(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    // Rounds to nearest: 0x80FF0000 gives (255 * 128 + 127) / 255 = 128, hence 0x80800000.
    auto premultiply = [a](uint32_t channel) { return (channel * a + 127) / 255; };
    return a << 24 | premultiply((argb >> 16) & 0xFF) << 16 | premultiply((argb >> 8) & 0xFF) << 8 |
        premultiply(argb & 0xFF);
}

void BackBuffer::Clear(uint32_t argb)
{
    if (!bits_)
        return;
    // Otherwise queued drawing could land on top of the cleared pixels.
    Flush();
    std::fill_n(static_cast<uint32_t*>(bits_), size_t(width_) * size_t(height_), Premultiplied(argb));
}
