#include "engine/pixel_blend.h"

#include <algorithm>
#include <cstring>

const uint8_t* KeptLevelsTable()
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> levels(256 * 256);
        // Adding 127 rounds to the nearest level: 200 kept at 128 is (25600 + 127) / 255 = 100.
        // Keep 255 returns each level unchanged and keep 0 gives 0.
        for (uint32_t k = 0; k < 256; ++k)
            for (uint32_t level = 0; level < 256; ++level)
                levels[k * 256 + level] = uint8_t((level * k + 127) / 255);
        return levels;
    }();
    return table.data();
}

void PicturePixels::Reset()
{
    generation_ = 0;
    width_ = height_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

bool PicturePixels::Read(const UiImage& picture)
{
    Reset();
    GpImage* image = picture.Handle();
    // Only a premultiplied bitmap: GDI+ draws any other format through a conversion of its
    // own, whose rounding this copy would not share.
    PixelFormat format = 0;
    if (!image || GdipGetImagePixelFormat(image, &format) != Ok || format != PixelFormat32bppPARGB)
        return false;
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok || !width || !height)
        return false;
    Gdiplus::Rect all(0, 0, INT(width), INT(height));
    BitmapData data{};
    if (GdipBitmapLockBits(static_cast<GpBitmap*>(image), &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB,
                           &data) != Ok)
        return false;
    pixels_.resize(size_t(width) * size_t(height));
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&pixels_[size_t(y) * width], static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                    size_t(width) * 4);
    GdipBitmapUnlockBits(static_cast<GpBitmap*>(image), &data);
    generation_ = picture.Generation();
    width_ = int(width);
    height_ = int(height);
    return true;
}

bool PicturePixels::ClearAndLayOver(BackBuffer& target, uint32_t argb, int x, int y) const
{
    if (pixels_.empty() || !target.Row(0) || !target.DrawsPlainly())
        return false;
    const uint32_t fill = BackBuffer::Premultiplied(argb);
    const uint8_t* table = KeptLevelsTable();
    const int width = target.Width();
    // For a picture 100 wide at x = -20 in a buffer 60 wide, left is 0 and right 60, and column 0
    // reads source pixel 20.
    const int left = std::max(x, 0), right = std::max(left, std::min(x + width_, width));
    const int top = std::max(y, 0), bottom = std::min(y + height_, target.Height());
    // Earlier drawing must be finished before the memory is written directly, or it could land on
    // top.
    target.Flush();
    for (int row = 0; row < target.Height(); ++row) {
        uint32_t* line = target.Row(row);
        if (row < top || row >= bottom) {
            std::fill_n(line, width, fill);
            continue;
        }
        std::fill_n(line, left, fill);
        std::fill_n(line + right, width - right, fill);
        const uint32_t* source = &pixels_[size_t(row - y) * size_t(width_)];
        for (int column = left; column < right; ++column) {
            const uint32_t pixel = source[column - x];
            // The two shortcuts give what BlendOver would: an opaque pixel keeps nothing of the
            // fill, an empty one keeps all of it.
            line[column] = pixel >> 24 == 255 ? pixel
                : pixel == 0                  ? fill
                                              : BlendOver(KeptLevels(table, pixel), fill, pixel);
        }
    }
    return true;
}
