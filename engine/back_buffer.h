// One back buffer of a skinned window: a memory DC with a 32-bit bottom-up DIB section
// selected into it and a GDI+ graphics on the DC (anti-aliased drawing and text).
#pragma once

#include "engine/gdiplus_api.h"

#include <cstdint>

#include "engine/handles.h"

class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer() { Release(); }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Makes the memory DC (compatible with compatibleDc, which may be null) on first use and
    // (re)creates the DIB and the graphics at the new size; the DC itself is kept.
    bool Create(HDC compatibleDc, int width, int height);
    // Graphics first, then the DIB is selected out and deleted, then the DC.
    void Release();

    HDC Dc() const { return dc_.get(); }
    Gdiplus::GpGraphics* Graphics() const { return graphics_.get(); }
    HBITMAP Dib() const { return static_cast<HBITMAP>(dib_.get()); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Premultiplied ARGB of the pixel at (x, y), counted from the top-left; 0 outside.
    uint32_t PixelAt(int x, int y) const;

private:
    void ReleaseBitmap();

    UniqueMemoryDc dc_;
    UniqueGdiObject dib_;
    HGDIOBJ oldBitmap_ = nullptr;
    UniqueGraphics graphics_;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
