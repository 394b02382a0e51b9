#include "engine/element_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/drawing.h"
#include "engine/string_format.h"
#include "engine/text_conversion.h"
#include "engine/text_measure.h"
#include "engine/window_registry.h"
#include "platform/dib_section.h"
#include "platform/handles.h"

RectF AlignedTextRect(const RectF& rect, int alignment, float measuredHeight)
{
    if (alignment <= 2)
        return rect;
    const int h = int(measuredHeight);
    return MakeRectF(rect.x, double(rect.y) + (double(rect.height) - h) / 2, rect.width, h);
}

void DrawElementText(const RectF& rect, GpGraphics* graphics, const Text& text, GpFont* font, Argb textColor,
                     int alignment, int trimming, int hotkeyPrefix, int flags, int effect,
                     std::optional<Argb> effectColor, HDC dc)
{
    if (!graphics || !font || text.empty())
        return;
    const std::wstring wide = TextToWide(text);
    UiStringFormat format;
    format.InitGenericTypographic();
    format.SetAlign(alignment > 2 ? alignment - 3 : alignment);
    format.SetTrimming(trimming);
    format.SetFlags(flags);
    format.SetHotkeyPrefix(hotkeyPrefix);
    RectF layout = rect;
    if (alignment > 2) {
        // A failed measurement centres with height 0: the text's top on the middle line.
        RectF bounds{};
        MeasureText(graphics, wide, font, format.Handle(), RectF{}, bounds);
        layout = AlignedTextRect(rect, alignment, bounds.height);
    }
    if (effect != TEXT_EFFECT_NONE) {
        const Argb colour = effectColor && *effectColor != Argb(-1)
            ? *effectColor
            : (IsDarkColor(textColor) ? ColorToArgb(0xFFFFFF, 90) : ColorToArgb(0, 70));
        if (effect == TEXT_EFFECT_SHADOW_UP_LEFT || effect == TEXT_EFFECT_SHADOW_DOWN_RIGHT) {
            UniqueBrush shadow = CreateSolidBrushArgb(colour);
            RectF moved = layout;
            const double offset = effect == TEXT_EFFECT_SHADOW_UP_LEFT ? -1 : 1;
            AdjustRectF(moved, offset, offset);
            Gdiplus::RectF area(moved.x, moved.y, moved.width, moved.height);
            GdipDrawString(graphics, wide.c_str(), int(wide.size()), font, &area, format.Handle(), shadow.get());
        } else if (effect == TEXT_EFFECT_GLOW) {
            DrawGlowText(layout, graphics, wide, format.Handle(), font, colour, dc);
        }
    }
    UniqueBrush brush = CreateSolidBrushArgb(textColor);
    Gdiplus::RectF area(layout.x, layout.y, layout.width, layout.height);
    GdipDrawString(graphics, wide.c_str(), int(wide.size()), font, &area, format.Handle(), brush.get());
}

namespace {

// An ARGB bitmap with an anti-aliasing graphics on it, both released together (the
// graphics first).
struct ScratchBitmap {
    UniqueGpImage image;
    UniqueGraphics graphics;
    bool Make(int width, int height)
    {
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok)
            return false;
        image.reset(bitmap);
        if (GdipGetImageGraphicsContext(bitmap, graphics.put()) != Ok)
            return false;
        GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
        return true;
    }
    ~ScratchBitmap() { graphics.reset(); }
};

// A premultiplied ARGB picture in memory, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;
    uint32_t At(int x, int y) const
    {
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return data[size_t(y) * size_t(width) + size_t(x)];
    }
};

bool ReadPixels(GpBitmap* bitmap, int width, int height, Pixels& pixels)
{
    Gdiplus::Rect all(0, 0, width, height);
    BitmapData in{};
    if (GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &in) != Ok)
        return false;
    pixels.width = width;
    pixels.height = height;
    pixels.data.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels.data[size_t(y) * size_t(width)],
                    static_cast<const BYTE*>(in.Scan0) + ptrdiff_t(y) * in.Stride, size_t(width) * 4);
    GdipBitmapUnlockBits(bitmap, &in);
    return true;
}

// The columns [first, last) of pixels that hold anything; first = last when none does.
struct ColumnSpan {
    int first = 0, last = 0;
    bool Empty() const { return first >= last; }
};
ColumnSpan UsedColumns(const Pixels& pixels)
{
    ColumnSpan span{pixels.width, 0};
    for (int y = 0; y < pixels.height; ++y) {
        const uint32_t* row = &pixels.data[size_t(y) * size_t(pixels.width)];
        for (int x = 0; x < span.first; ++x)
            if (row[x]) {
                span.first = x;
                break;
            }
        for (int x = pixels.width - 1; x >= span.last; --x)
            if (row[x]) {
                span.last = x + 1;
                break;
            }
    }
    return span;
}

// The shrink to a third: each small pixel is the average of the area it covers. Only the
// small columns that cover some of the source's columns used are worked out; the others
// average nothing but transparency and stay 0.
Pixels Shrink(const Pixels& source, int width, int height, ColumnSpan used, ColumnSpan& made)
{
    Pixels small;
    small.width = width;
    small.height = height;
    small.data.resize(size_t(width) * size_t(height));
    const double fx = double(source.width) / width, fy = double(source.height) / height;
    made = ColumnSpan{std::max(0, int(used.first / fx) - 1), std::min(width, int(std::ceil(used.last / fx)) + 1)};
    for (int y = 0; y < height; ++y)
        for (int x = made.first; x < made.last; ++x) {
            const double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
            double sum[4] = {}, area = 0;
            for (int sy = int(y0); sy < int(std::ceil(y1)) && sy < source.height; ++sy) {
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                for (int sx = int(x0); sx < int(std::ceil(x1)) && sx < source.width; ++sx) {
                    const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
                    const uint32_t p = source.data[size_t(sy) * size_t(source.width) + size_t(sx)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * ((p >> (8 * c)) & 0xFF);
                    area += w;
                }
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= uint32_t(area > 0 ? sum[c] / area + 0.5 : 0) << (8 * c);
            small.data[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    return small;
}

// Where each of to pixels samples a row or column of from pixels in a bilinear stretch.
struct StretchTap {
    int first, second, weight;  // weight of the second sample, 0..256
};
std::vector<StretchTap> StretchTaps(int from, int to)
{
    std::vector<StretchTap> list(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const int position = ((2 * i + 1) * from * 256) / (2 * to) - 128;  // in 1/256ths
        const int whole = position >> 8;                                   // floor, also below zero
        auto clamp = [from](int v) { return v < 0 ? 0 : v >= from ? from - 1 : v; };
        list[size_t(i)] = StretchTap{clamp(whole), clamp(whole + 1), position & 0xFF};
    }
    return list;
}

// The stretch back, bilinear as GDI+ samples with the edges clamped, into pixels (stride
// pixels a row). Weights are in 1/256ths: this runs for every pixel of the title strip,
// and the floating-point version costs milliseconds on this processor's x87 unit.
// Only the columns [columns.first, columns.last) of the result are made, into pixels
// starting at the first of them.
void Stretch(const Pixels& source, int width, int height, uint32_t* pixels, int stride, ColumnSpan columns)
{
    const std::vector<StretchTap> taps = StretchTaps(source.width, width), rows = StretchTaps(source.height, height);
    for (int y = 0; y < height; ++y) {
        const StretchTap& r = rows[size_t(y)];
        const uint32_t* upper = &source.data[size_t(r.first) * size_t(source.width)];
        const uint32_t* lower = &source.data[size_t(r.second) * size_t(source.width)];
        uint32_t* out = pixels + ptrdiff_t(y) * stride;
        for (int x = columns.first; x < columns.last; ++x) {
            const StretchTap& c = taps[size_t(x)];
            const uint32_t w11 = uint32_t(c.weight * r.weight), w01 = uint32_t((256 - c.weight) * r.weight),
                           w10 = uint32_t(c.weight * (256 - r.weight)),
                           w00 = uint32_t((256 - c.weight) * (256 - r.weight));
            const uint32_t p00 = upper[c.first], p10 = upper[c.second], p01 = lower[c.first], p11 = lower[c.second];
            uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                    ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11;
                pixel |= ((sum + 32768) >> 16) << shift;
            }
            out[x - columns.first] = pixel;
        }
    }
}

// The columns of a stretch to width from small whose samples touch the small columns made
// (the rest sample transparency only), as the taps of Stretch place them.
ColumnSpan StretchedColumns(int smallWidth, int width, ColumnSpan made)
{
    ColumnSpan span{width, 0};
    const std::vector<StretchTap> taps = StretchTaps(smallWidth, width);
    auto inMade = [&made](int column) { return column >= made.first && column < made.last; };
    for (int i = 0; i < width; ++i)
        if (inMade(taps[size_t(i)].first) || inMade(taps[size_t(i)].second)) {
            span.first = std::min(span.first, i);
            span.last = i + 1;
        }
    return span;
}

// Blends the stretched glow onto target: through dc by AlphaBlend when there is one (the
// caption's buffer), only over the columns that hold any glow, since blending transparency
// changes nothing; otherwise as a GDI+ bitmap drawn 1:1, whole.
void BlendStretched(GpGraphics* graphics, HDC dc, const Pixels& small, ColumnSpan made, const RectF& at)
{
    const int width = int(at.width), height = int(at.height);
    if (width < 1 || height < 1)
        return;
    if (dc) {
        const ColumnSpan columns = StretchedColumns(small.width, width, made);
        if (columns.Empty())
            return;
        const int used = columns.last - columns.first;
        void* bits = nullptr;
        UniqueMemoryDc memory(CreateCompatibleDC(dc));
        UniqueGdiObject dib = CreateTopDownDib(used, height, &bits, memory.get());
        if (!memory || !dib)
            return;
        Stretch(small, width, height, static_cast<uint32_t*>(bits), used, columns);
        ScopedSelect select(memory.get(), dib.get());
        GdipFlush(graphics, FlushIntentionSync);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, int(at.x) + columns.first, int(at.y), used, height, memory.get(), 0, 0, used, height, blend);
        return;
    }
    GpBitmap* raw = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &raw) != Ok)
        return;
    UniqueGpImage stretched(raw);
    Gdiplus::Rect whole(0, 0, width, height);
    BitmapData out{};
    if (GdipBitmapLockBits(raw, &whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &out) != Ok)
        return;
    Stretch(small, width, height, static_cast<uint32_t*>(out.Scan0), out.Stride / 4, ColumnSpan{0, width});
    GdipBitmapUnlockBits(raw, &out);
    GdipDrawImageRectRect(graphics, raw, at.x, at.y, float(width), float(height), 0, 0, float(width), float(height),
                          UnitPixel, nullptr, nullptr, nullptr);
}

}  // namespace

GlowGeometry GlowGeometryFor(const RectF& rect)
{
    GlowGeometry g{};
    g.textWidth = int(double(rect.width) + 2);
    g.textHeight = int(double(rect.height) + 2);
    g.smallWidth = int((double(rect.width) + 2) / 3);
    g.smallHeight = int((double(rect.height) + 2) / 3);
    g.stretched = MakeRectF(double(rect.x) - 2, double(rect.y) - 2, double(rect.width) + 2, double(rect.height) + 3);
    return g;
}

void DrawGlowText(const RectF& rect, GpGraphics* graphics, const std::wstring& text, GpStringFormat* format,
                  GpFont* font, Argb glowColor, HDC dc)
{
    const GlowGeometry g = GlowGeometryFor(rect);
    // A rectangle under a pixel leaves no small bitmap, which GDI+ refuses: no glow.
    if (!graphics || g.smallWidth < 1 || g.smallHeight < 1 || g.textWidth < 1 || g.textHeight < 1)
        return;
    ScratchBitmap text32;
    if (!text32.Make(g.textWidth, g.textHeight))
        return;
    GdipSetTextRenderingHint(text32.graphics.get(), TextRenderingHintAntiAliasGridFit);
    UniqueBrush brush = CreateSolidBrushArgb(glowColor);
    const float w = float(double(rect.width) + 2), h = float(double(rect.height) + 2);
    for (const POINT& at : {POINT{1, 1}, POINT{1, 2}, POINT{2, 1}, POINT{2, 2}}) {
        Gdiplus::RectF area(float(at.x), float(at.y), w, h);
        GdipDrawString(text32.graphics.get(), text.c_str(), -1, font, &area, format, brush.get());
    }
    GdipFlush(text32.graphics.get(), FlushIntentionSync);
    Pixels drawn;
    if (!ReadPixels(static_cast<GpBitmap*>(text32.image.get()), g.textWidth, g.textHeight, drawn))
        return;
    // The blur comes only from the shrinking to a third and the stretching back. Both are
    // resampled here, the shrink as an average of the area each small pixel covers and
    // the stretch bilinearly: GDI+ resampling into the window's buffer costs several
    // times the whole rest of the title.
    const ColumnSpan used = UsedColumns(drawn);
    if (used.Empty())
        return;
    ColumnSpan made;
    const Pixels small = Shrink(drawn, g.smallWidth, g.smallHeight, used, made);
    BlendStretched(graphics, dc, small, made, g.stretched);
}

bool IsBackgroundDark(int windowIndex, const RectF& rect)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window || !window->backgroundDc)
        return false;
    const int y = int(double(rect.y) + double(rect.height) / 2);
    int dark = 0;
    for (double share : {0.2, 0.5, 0.8}) {
        const int x = int(double(rect.x) + double(rect.width) * share);
        const COLORREF pixel = GetPixel(window->backgroundDc, x, y);
        dark += IsDarkColor(ColorToArgb(pixel, 255)) ? 1 : 0;
    }
    return dark > 2;
}
