// Premultiplied pixels laid over a back buffer in its own memory, with the arithmetic of the
// system's per-pixel-alpha blend (AlphaBlend with AC_SRC_ALPHA at a constant alpha of 255,
// and GDI+ drawing a premultiplied picture 1:1 onto a DC): each channel becomes
// source + target x (255 - source alpha) / 255, rounded. Under Wine this costs a fraction
// of either call for pictures the size of a window.
#pragma once

#include "platform/gdiplus_api.h"

#include <cstdint>
#include <vector>

#include "engine/back_buffer.h"
#include "engine/image.h"

// target x keep / 255, rounded: 256 levels for each keep from 0 to 255, one row per keep.
// Loops fetch it once and pass it on.
const uint8_t* KeptLevelsTable();

inline const uint8_t* KeptLevels(const uint8_t* table, uint32_t source)
{
    return table + size_t(255 - (source >> 24)) * 256;
}

// source over target, with kept = KeptLevels(table, source).
inline uint32_t BlendOver(const uint8_t* kept, uint32_t target, uint32_t source)
{
    return source +
        (uint32_t(kept[target >> 24]) << 24 | uint32_t(kept[(target >> 16) & 0xFF]) << 16 |
         uint32_t(kept[(target >> 8) & 0xFF]) << 8 | kept[target & 0xFF]);
}

// A still picture's premultiplied pixels, read once and laid over buffers 1:1.
class PicturePixels {
public:
    // Reads image (a still premultiplied bitmap) as premultiplied ARGB; false, holding
    // nothing, when it cannot be read.
    bool Read(const UiImage& image);
    // Lets the pixels go.
    void Reset();
    // True while the pixels read are those of image as it is now: it has not changed
    // since (its generation is the one read).
    bool Holds(const UiImage& image) const { return !pixels_.empty() && image.Generation() == generation_; }
    // Clears target to argb (as BackBuffer::Clear does) and lays the picture with its
    // top-left corner at (x, y) over it, clipped to the buffer, as GDI+ draws it at its
    // natural size through the buffer's DC: one pass over the buffer's memory. False, doing
    // nothing, without pixels or while the buffer's DC is clipped or its origin moved.
    bool ClearAndLayOver(BackBuffer& target, uint32_t argb, int x, int y) const;

private:
    uint32_t generation_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;  // rows from the top
};
