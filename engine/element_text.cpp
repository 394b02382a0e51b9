#include "engine/element_text.h"

#include "engine/drawing.h"
#include "engine/string_format.h"
#include "engine/text_conversion.h"
#include "engine/text_measure.h"
#include "engine/window_registry.h"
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
                     std::optional<Argb> effectColor)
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
            DrawGlowText(layout, graphics, wide, format.Handle(), font, colour);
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
                  GpFont* font, Argb glowColor)
{
    const GlowGeometry g = GlowGeometryFor(rect);
    // A rectangle under a pixel leaves no small bitmap, which GDI+ refuses: no glow.
    if (!graphics || g.smallWidth < 1 || g.smallHeight < 1 || g.textWidth < 1 || g.textHeight < 1)
        return;
    ScratchBitmap text32, small;
    if (!text32.Make(g.textWidth, g.textHeight) || !small.Make(g.smallWidth, g.smallHeight))
        return;
    GdipSetTextRenderingHint(text32.graphics.get(), TextRenderingHintAntiAliasGridFit);
    UniqueBrush brush = CreateSolidBrushArgb(glowColor);
    const float w = float(double(rect.width) + 2), h = float(double(rect.height) + 2);
    for (const POINT& at : {POINT{1, 1}, POINT{1, 2}, POINT{2, 1}, POINT{2, 2}}) {
        Gdiplus::RectF area(float(at.x), float(at.y), w, h);
        GdipDrawString(text32.graphics.get(), text.c_str(), -1, font, &area, format, brush.get());
    }
    GdipSetCompositingQuality(small.graphics.get(), Gdiplus::CompositingQualityGammaCorrected);
    GdipSetInterpolationMode(small.graphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
    GdipDrawImageRectRect(small.graphics.get(), text32.image.get(), 0, 0, float(g.smallWidth), float(g.smallHeight), 0,
                          0, float(g.textWidth), float(g.textHeight), UnitPixel, nullptr, nullptr, nullptr);
    GpImage* smallBitmap = small.image.get();
    // The blur comes only from the shrinking and the stretching back.
    GdipDrawImageRectRect(graphics, smallBitmap, g.stretched.x, g.stretched.y, g.stretched.width, g.stretched.height, 0,
                          0, float(g.smallWidth), float(g.smallHeight), UnitPixel, nullptr, nullptr, nullptr);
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
