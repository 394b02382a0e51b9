// Element and caption text through GDI+: alignment, the shadow and glow effects behind the
// text, and the darkness test of a window's background.
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>
#include <string>

#include "engine/colour.h"
#include "engine/geometry.h"
#include "platform/types.h"

enum TextEffect : int {
    TEXT_EFFECT_NONE = 0,
    TEXT_EFFECT_SHADOW_UP_LEFT = 1,
    TEXT_EFFECT_SHADOW_DOWN_RIGHT = 2,
    TEXT_EFFECT_GLOW = 3,
};

// alignment 0..2 near, centre, far; 3..5 the same, centred vertically. An effect colour
// that is absent or -1 is white at 90 behind dark text, black at 70 behind light text.
// dc, when given, is a DC on the very pixels of graphics: the glow is blended through it.
void DrawElementText(const RectF& rect, Gdiplus::GpGraphics* graphics, const Text& text, Gdiplus::GpFont* font,
                     Argb textColor, int alignment = 0, int trimming = 0, int hotkeyPrefix = 0, int flags = 0,
                     int effect = TEXT_EFFECT_NONE, std::optional<Argb> effectColor = std::nullopt, HDC dc = nullptr);

// The rectangle the text is drawn into: rect itself, or for alignments 3..5 moved down by
// half of what the text leaves of its height and as high as the text (truncated).
RectF AlignedTextRect(const RectF& rect, int alignment, float measuredHeight);

// Where the glow goes: the text drawn four times into a bitmap 2 pixels larger than the
// rectangle, shrunk to a third and stretched back over the rectangle, 2 pixels left of
// and above it and one row lower than wide.
struct GlowGeometry {
    int textWidth, textHeight;    // the bitmap the text is drawn into
    int smallWidth, smallHeight;  // the bitmap it shrinks into
    RectF stretched;              // where the small bitmap is drawn
};
GlowGeometry GlowGeometryFor(const RectF& rect);
void DrawGlowText(const RectF& rect, Gdiplus::GpGraphics* graphics, const std::wstring& text,
                  Gdiplus::GpStringFormat* format, Gdiplus::GpFont* font, Argb glowColor, HDC dc = nullptr);

// True when the window's background is dark at 20, 50 and 80 % of the rectangle's width
// on its middle line; one light sample makes it light.
bool IsBackgroundDark(int windowIndex, const RectF& rect);
