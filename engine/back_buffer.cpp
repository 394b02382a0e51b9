#include "engine/back_buffer.h"

#include "engine/gdiplus_api.h"

bool BackBuffer::Create(HDC compatibleDc, int width, int height)
{
    if (!dc_)
        dc_.reset(CreateCompatibleDC(compatibleDc));
    if (!dc_)
        return false;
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
    if (GdipCreateFromHDC(dc_.get(), graphics_.put()) == Ok) {
        GdipSetSmoothingMode(graphics_.get(), SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(graphics_.get(), TextRenderingHintAntiAliasGridFit);
    }
    return true;
}

void BackBuffer::ReleaseBitmap()
{
    graphics_.reset();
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
    if (graphics_)
        GdipFlush(graphics_.get(), FlushIntentionSync);
    GdiFlush();
    const uint32_t* row = static_cast<const uint32_t*>(bits_) + size_t(height_ - 1 - y) * size_t(width_);
    return row[x];
}
