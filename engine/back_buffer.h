// One back buffer of a skinned window: a memory DC with a 32-bit bottom-up DIB section
// selected into it, and a GDI+ graphics (anti-aliased drawing and text) on a bitmap that
// shares the DIB's premultiplied pixels, so GDI and GDI+ draw into the same memory.
#pragma once

#include "platform/gdiplus_api.h"

#include <cstdint>

#include "platform/handles.h"

class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer() { Release(); }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Makes the memory DC (compatible with compatibleDc, which may be null) on first use and
    // (re)creates the DIB and the graphics at the new size; the DC itself is kept.
    bool Create(HDC compatibleDc, int width, int height);
    // Graphics first, then its bitmap, then the DIB is selected out and deleted, then the DC.
    void Release();

    HDC Dc() const { return dc_.get(); }
    Gdiplus::GpGraphics* Graphics() const { return graphics_.get(); }
    // A second graphics on the DC itself, for whole pictures: GDI+ blends a premultiplied
    // picture into a DC through GDI at about half the cost of its own resampling into a
    // bitmap, while outlines and small shapes are cheaper on the bitmap. Work done on one
    // must be flushed (Flush) before the other reads or writes the same pixels.
    Gdiplus::GpGraphics* PictureGraphics() const { return pictureGraphics_.get(); }
    void Flush() const;
    HBITMAP Dib() const { return static_cast<HBITMAP>(dib_.get()); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Fills the whole buffer with argb (premultiplied on the way), as GdipGraphicsClear
    // would without a clip, at the cost of a memory fill.
    void Clear(uint32_t argb);
    // argb premultiplied as Clear stores it.
    static uint32_t Premultiplied(uint32_t argb);
    // Premultiplied ARGB of the pixel at (x, y), counted from the top-left; 0 outside.
    uint32_t PixelAt(int x, int y) const;
    // The pixels of row y, counted from the top, for work done in memory (after Flush);
    // null outside the buffer or without one.
    uint32_t* Row(int y) const;
    // True while GDI draws into the DC at the buffer's own coordinates, unclipped, so that
    // work done in memory lands where a drawing through the DC would.
    bool DrawsPlainly() const;

private:
    void ReleaseBitmap();

    UniqueMemoryDc dc_;
    UniqueGdiObject dib_;
    HGDIOBJ oldBitmap_ = nullptr;
    UniqueGpImage canvas_;  // declared before graphics_: the graphics goes first
    UniqueGraphics graphics_;
    UniqueGraphics pictureGraphics_;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
