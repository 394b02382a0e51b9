#include "engine/element_text.h"

#include <string>

#include "engine/drawing.h"
#include "platform/handles.h"
#include "engine/text_conversion.h"
#include "engine/window_registry.h"

#include "platform/gdiplus_api.h"

void DrawElementText(const RectF& rect, GpGraphics* graphics, const Text& text, GpFont* font, Argb textColor,
                     int alignment, int trimming, int hotkeyPrefix, int flags, int effect,
                     std::optional<Argb> effectColor)
{
    if (!graphics || !font || text.empty())
        return;
    const std::wstring wide = TextToWide(text);
    UniqueStringFormat format;
    if (GdipStringFormatGetGenericTypographic(format.put()) != Ok)
        return;
    // The generic format is shared; a clone may be changed freely.
    UniqueStringFormat own;
    if (GdipCloneStringFormat(format.get(), own.put()) != Ok)
        return;
    GdipSetStringFormatAlign(own.get(), StringAlignment(alignment > 2 ? alignment - 3 : alignment));
    GdipSetStringFormatTrimming(own.get(), StringTrimming(trimming));
    GdipSetStringFormatFlags(own.get(), flags);
    GdipSetStringFormatHotkeyPrefix(own.get(), hotkeyPrefix);
    Gdiplus::RectF layout(rect.x, rect.y, rect.width, rect.height);
    if (alignment > 2) {
        Gdiplus::RectF unlimited(0, 0, 0, 0), bounds;
        if (GdipMeasureString(graphics, wide.c_str(), int(wide.size()), font, &unlimited, own.get(), &bounds, nullptr,
                              nullptr) == Ok) {
            const int h = int(bounds.Height);
            layout.Y = float(double(rect.y) + (double(rect.height) - h) / 2);
            layout.Height = float(h);
        }
    }
    if (effect == TEXT_EFFECT_SHADOW_UP_LEFT || effect == TEXT_EFFECT_SHADOW_DOWN_RIGHT || effect == TEXT_EFFECT_GLOW) {
        const Argb colour = effectColor && *effectColor != Argb(-1)
            ? *effectColor
            : (IsDarkColor(textColor) ? ColorToArgb(0xFFFFFF, 90) : ColorToArgb(0, 70));
        UniqueBrush shadow = CreateSolidBrushArgb(colour);
        const float offset = effect == TEXT_EFFECT_SHADOW_UP_LEFT ? -1.0f : 1.0f;
        if (effect == TEXT_EFFECT_GLOW) {
            for (float dx : {-1.0f, 1.0f})
                for (float dy : {-1.0f, 1.0f}) {
                    Gdiplus::RectF moved(layout.X + dx, layout.Y + dy, layout.Width, layout.Height);
                    GdipDrawString(graphics, wide.c_str(), int(wide.size()), font, &moved, own.get(), shadow.get());
                }
        } else {
            Gdiplus::RectF moved(layout.X + offset, layout.Y + offset, layout.Width, layout.Height);
            GdipDrawString(graphics, wide.c_str(), int(wide.size()), font, &moved, own.get(), shadow.get());
        }
    }
    UniqueBrush brush = CreateSolidBrushArgb(textColor);
    GdipDrawString(graphics, wide.c_str(), int(wide.size()), font, &layout, own.get(), brush.get());
}

bool IsBackgroundDark(int windowIndex, const RectF& rect)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window || !window->backgroundDc)
        return false;
    const int y = int(double(rect.y) + double(rect.height) / 2);
    int dark = 0, samples = 0;
    for (int x = int(rect.x); x < int(double(rect.x) + rect.width); x += 4) {
        const COLORREF pixel = GetPixel(window->backgroundDc, x, y);
        if (pixel == CLR_INVALID)
            continue;
        ++samples;
        dark += IsDarkColor(pixel) ? 1 : 0;
    }
    return samples > 0 && dark * 2 > samples;
}
