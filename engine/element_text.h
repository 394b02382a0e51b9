// Element and caption text through GDI+, and the darkness test of a window's background.
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>

#include "engine/colour.h"
#include "engine/geometry.h"
#include "platform/types.h"

enum TextEffect : int {
    TEXT_EFFECT_NONE = 0,
    TEXT_EFFECT_SHADOW_UP_LEFT = 1,
    TEXT_EFFECT_SHADOW_DOWN_RIGHT = 2,
    TEXT_EFFECT_GLOW = 3,
};

// alignment 0..2 near, centre, far; 3..5 the same, centred vertically.
void DrawElementText(const RectF& rect, Gdiplus::GpGraphics* graphics, const Text& text, Gdiplus::GpFont* font,
                     Argb textColor, int alignment = 0, int trimming = 0, int hotkeyPrefix = 0, int flags = 0,
                     int effect = TEXT_EFFECT_NONE, std::optional<Argb> effectColor = std::nullopt);
// True when the window's background behind the middle line of rect is dark.
bool IsBackgroundDark(int windowIndex, const RectF& rect);
