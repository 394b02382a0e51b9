// The partial paths of a skinned window: repainting one rectangle or one element from the
// background buffer, keeping the frame and a layered window's margin and glow intact, and
// presenting at once or through an element fade.
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>

#include "engine/colour.h"
#include "engine/geometry.h"

constexpr int FRAME_MARGIN = 5;  // 0 while the window is maximised
constexpr int FADE_ALPHA_STEP = 51;

constexpr Argb FRAME_SQUARE_OUTER = 0x6E000000;
constexpr Argb FRAME_ROUND_OUTER = 0x78000000;
constexpr Argb FRAME_INNER = 0x46FFFFFF;
constexpr Argb TRANSPARENT_MARGIN = 0x00FFFFFF;

int FrameMargin(HWND hwnd);

// Recomposes rect from the background (unless copyBackground is false) and every visible
// element overlapping it, each confined to rect, then presents it. Nothing while the
// window's input lock is set.
void RepaintWindowRect(int windowIndex, const RectF& rect, int present, bool copyBackground = true);
void PaintFrameMargin(int windowIndex, const RectF& rect, bool drawFrame);
void DrawWindowFrame(int windowIndex, int width, int height, int margin, int frameStyle);
void DrawWindowGlow(Gdiplus::GpGraphics* graphics, const RectF& rect, int frameStyle, COLORREF colour = 0);
void PresentLayeredWindow(HWND hwnd, HDC source, int width, int height);
void PresentRect(int windowIndex, const RectF& rect, int alpha);
void RestoreElementBackground(int windowIndex, int elementIndex, const RectF& rect, int fadeAlpha, int present);
void PresentElement(int windowIndex, int elementIndex, const RectF& rect, int present, bool immediate = false,
                    bool deferPresent = false);
// Without an interval the timer runs at ElementTimerInterval.
void SetElementTimer(HWND hwnd, UINT_PTR timerId, std::optional<int> interval = std::nullopt);
