/*
 * Recomposes parts of a skinned window in its compose buffer: the background is copied back first,
 * then the overlapping elements paint over it in index order, and the result goes to the window DC
 * or, when the record's alpha is not -1, through a layered buffer. One element's redraw has two
 * halves around its own drawing: RestoreElementBackground lays down what is beneath it,
 * PresentElement adds what is above it and shows the result or starts a timer for it. Both halves
 * share the compose buffer and its clip, so their order matters. Records are looked up by 1-based
 * index and fetched again after element painting.
 */
#include "engine/repaint.h"

#include "engine/drawing.h"
#include "engine/engine_startup.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

#include "platform/gdiplus_api.h"

namespace {

// Rectangles reach GDI with each of x, y, width and height truncated on its own.
struct IntRect {
    int x, y, width, height;
};
// A rectangle at x 10.6 with width 20.7 covers the pixels 10 to 29, although its exact right edge
// is 31.3.
IntRect Truncate(const RectF& rect)
{
    return IntRect{int(rect.x), int(rect.y), int(rect.width), int(rect.height)};
}

// One set of coordinates serves both sides, so source and target must be buffers laid out like the
// window itself.
void CopyRect(HDC target, HDC source, const RectF& rect)
{
    const IntRect r = Truncate(rect);
    BitBlt(target, r.x, r.y, r.width, r.height, source, r.x, r.y, SRCCOPY);
}

// The background holds the skin layer only; the title lies between it and the elements, so
// a rectangle restored from the background gets the title's part of it back before any
// element paints over it.
void RestoreBackground(const WindowRecord& window, UiWindow& owner, const RectF& rect)
{
    CopyRect(window.composeDc, window.backgroundDc, rect);
    owner.captionLayer.LayOver(owner.composeBuffer, rect);
}

SIZE RecordSize(const WindowRecord& record)
{
    return SIZE{record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
}

// Both ends are inclusive and first > last paints nothing. Ascending order is the stacking order:
// a higher index paints later and so lies on top.
void PaintElementsInRange(int windowIndex, int first, int last, const RectF& rect, bool clipEach)
{
    for (int i = first; i <= last; ++i) {
        ElementRecord* record = GetElementRecord(windowIndex, i);
        if (!record || !(record->visible & 1) || !RectsOverlap(record->rect, rect))
            continue;
        // Fetched for each element, because the paint message before it may have changed the
        // registry and moved its records.
        WindowRecord* window = GetWindowRecord(windowIndex);
        if (clipEach)
            SetClipRectF(window->composeGraphics, rect);
        // The last argument is present: with 0 the element only composes, and the caller shows the
        // rectangle once. With 1 each element would in turn repaint those above it.
        DispatchElementMessage(windowIndex, i, window->hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, 0);
    }
}

}  // namespace

int FrameMargin(HWND hwnd)
{
    return IsZoomed(hwnd) ? 0 : FRAME_MARGIN;
}

void RepaintWindowRect(int windowIndex, const RectF& rect, int present, bool copyBackground)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!window || !owner || owner->inputLock)
        return;
    if (copyBackground)
        RestoreBackground(*window, *owner, rect);
    // Each element is confined to the rectangle: one that reaches out of it would
    // otherwise paint over the elements above it outside the rectangle, which are not
    // repainted here. The clip is set again for every element, since an element's own
    // drawing may reset it.
    const int count = int(window->elements.size());
    PaintElementsInRange(windowIndex, 1, count, rect, true);
    // The paint messages run element code that may remove or move the record, so the old pointer
    // must not be used.
    window = GetWindowRecord(windowIndex);
    if (!window)
        return;
    ResetClip(window->composeGraphics);
    PaintFrameMargin(windowIndex, rect, false);
    if (!present)
        return;
    if (window->alpha == -1) {
        CopyRect(window->windowDc, window->composeDc, rect);
    } else {
        // The layered buffer keeps the rest of the picture, so copying rect is enough even though
        // the whole surface is handed over afterwards.
        CopyRect(window->layeredDc, window->composeDc, rect);
        const SIZE size = RecordSize(*window);
        PresentLayeredWindow(window->hwnd, window->layeredDc, size.cx, size.cy);
    }
}

// Does its work only when rect reaches the band of m + 3 pixels along an edge. With m = 5 and a
// width of 400, a rectangle from x = 8 to 392 stays clear of the sides, while one starting at 7
// does not. The tolerance keeps rounding noise from counting as an overlap.
void PaintFrameMargin(int windowIndex, const RectF& rect, bool drawFrame)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!window || !owner || owner->frameStyle == FRAME_SKIN)
        return;
    const int m = FrameMargin(window->hwnd);
    const SIZE size = RecordSize(*window);
    const double W = size.cx, H = size.cy;
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const bool nearEdge = x - (m + 3) < -GEOMETRY_TOLERANCE || y - (m + 3) < -GEOMETRY_TOLERANCE ||
        (x + w) - (W - 3 - m) > GEOMETRY_TOLERANCE || (y + h) - (H - 3 - m) > GEOMETRY_TOLERANCE;
    if (!nearEdge)
        return;
    GpGraphics* graphics = window->composeGraphics;
    if (drawFrame) {
        // The frame colours are translucent, so drawing them again outside the freshly composed
        // rectangle would darken the lines there.
        SetClipRectF(graphics, rect);
        DrawWindowFrame(windowIndex, size.cx, size.cy, m, owner->frameStyle);
        ResetClip(graphics);
    }
    if (window->alpha != -1 && m == FRAME_MARGIN) {
        const RectF inner = MakeRectF(m, m, W - 2 * m, H - 2 * m);
        // Excluding the inner rectangle leaves only the margin to be cleared. Clear replaces
        // pixels, alpha included, where a fill with alpha 0 would change nothing; it also removes
        // the old glow before a new one is blended in.
        SetClipRectF(graphics, inner, CombineModeExclude);
        GdipGraphicsClear(graphics, TRANSPARENT_MARGIN);
        ResetClip(graphics);
        if (drawFrame)
            DrawWindowGlow(graphics, inner, owner->frameStyle);
    }
}

// Draws two nested outlines, the inner one a pixel inside the outer. For 400 by 300 with margin 5
// they are (5, 5, 390, 290) and (6, 6, 388, 288).
void DrawWindowFrame(int windowIndex, int width, int height, int margin, int frameStyle)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window)
        return;
    GpGraphics* graphics = window->composeGraphics;
    const int m = margin;
    RectF outer = MakeRectF(m, m, width - 2 * m, height - 2 * m);
    RectF inner = outer;
    AdjustRectF(inner, 1, 1, -2, -2);
    if (frameStyle == FRAME_SQUARE) {
        DrawFrameRect(graphics, outer, FRAME_SQUARE_OUTER);
        DrawFrameRect(graphics, inner, FRAME_INNER);
    } else {
        DrawRoundRect(graphics, outer, 6.0f, std::nullopt, FRAME_ROUND_OUTER);
        DrawRoundRect(graphics, inner, 4.0f, std::nullopt, FRAME_INNER);
    }
}

void DrawWindowGlow(GpGraphics* graphics, const RectF& rect, int frameStyle, COLORREF colour)
{
    static const float squareDiameters[4] = {4, 7, 11, 14};
    static const float roundDiameters[4] = {11, 14, 17, 20};
    static const int alphas[4] = {75, 55, 25, 15};
    const float* diameters = frameStyle == FRAME_SQUARE ? squareDiameters : roundDiameters;
    RectF ring = rect;
    for (int k = 0; k < 4; ++k) {
        // Each ring lies one pixel further out and is fainter. From an inner edge at 5 they fall
        // at 4, 3, 2 and 1, so the outermost pixel of the margin stays clear.
        AdjustRectF(ring, -1, -1, 2, 2);
        DrawRoundRect(graphics, ring, diameters[k], std::nullopt, ColorToArgb(colour, alphas[k]));
    }
}

void PresentLayeredWindow(HWND hwnd, HDC source, int width, int height)
{
    SIZE size{width, height};
    POINT origin{0, 0};
    // AC_SRC_ALPHA takes each pixel's own alpha, which requires premultiplied colours in source.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

void PresentRect(int windowIndex, const RectF& rect, int alpha)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window)
        return;
    const IntRect r = Truncate(rect);
    const HDC target = window->alpha == -1 ? window->windowDc : window->layeredDc;
    if (alpha >= 255) {
        // A constant alpha of 255 replaces what is there: a copy gives the same pixels
        // without reading the screen back to blend with it.
        BitBlt(target, r.x, r.y, r.width, r.height, window->composeDc, r.x, r.y, SRCCOPY);
    } else {
        // The format 0 ignores the pixels' own alpha, so only the constant counts: at 51 one call
        // moves the target 51/255, a fifth of the way, towards the composed picture.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(alpha), 0};
        AlphaBlend(target, r.x, r.y, r.width, r.height, window->composeDc, r.x, r.y, r.width, r.height, blend);
    }
    if (window->alpha != -1) {
        const SIZE size = RecordSize(*window);
        PresentLayeredWindow(window->hwnd, window->layeredDc, size.cx, size.cy);
    }
}

void RestoreElementBackground(int windowIndex, int elementIndex, const RectF& rect, int fadeAlpha, int present)
{
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!IsValidElementIndex(windowIndex, elementIndex, true) || !owner || owner->inputLock)
        return;
    // With any other value the element is painted as part of a larger repaint, which has already
    // restored the background.
    if (present != 1)
        return;
    // A fade is still under way: the composed picture is shown in full before it is overwritten,
    // so the next fade starts from a finished state.
    if (fadeAlpha != 0)
        PresentRect(windowIndex, rect, 255);
    WindowRecord* window = GetWindowRecord(windowIndex);
    RestoreBackground(*window, *owner, rect);
    // For element 1 nothing lies beneath and the next call sets no clip, so this one confines the
    // element's own drawing.
    SetClipRectF(window->composeGraphics, rect);
    PaintElementsInRange(windowIndex, 1, elementIndex - 1, rect, true);
}

void PresentElement(int windowIndex, int elementIndex, const RectF& rect, int present, bool immediate,
                    bool deferPresent)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!window || !owner)
        return;
    if (!present) {
        PaintFrameMargin(windowIndex, rect, false);
        return;
    }
    ElementRecord* record = GetElementRecord(windowIndex, elementIndex);
    // Drawn before the elements above, so that they cover the focus cue as they cover the element.
    if (record && owner->focusedIndex == elementIndex && owner->focusCueVisible == 1)
        DrawFrameRect(window->composeGraphics, record->rect, FRAME_RECT_DASHED);
    PaintElementsInRange(windowIndex, elementIndex + 1, int(window->elements.size()), rect, true);
    window = GetWindowRecord(windowIndex);
    if (!window)
        return;
    ResetClip(window->composeGraphics);
    PaintFrameMargin(windowIndex, rect, true);
    if (deferPresent)
        return;
    // Without a fade the picture appears now; otherwise it waits in the compose buffer and only
    // the element's timer is restarted.
    if (immediate || window->elementFade == 0) {
        PresentRect(windowIndex, rect, 255);
        return;
    }
    record = GetElementRecord(windowIndex, elementIndex);
    if (!record)
        return;
    const UINT_PTR id = ElementTimerId(record->id);
    KillTimer(window->hwnd, id);
    SetElementTimer(window->hwnd, id);
}

void SetElementTimer(HWND hwnd, UINT_PTR timerId, std::optional<int> interval)
{
    // With no callback the timer arrives as WM_TIMER at the window procedure. Setting an id that
    // is already running replaces its interval.
    SetTimer(hwnd, timerId, UINT(interval.value_or(ElementTimerInterval)), nullptr);
}
