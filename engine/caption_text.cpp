#include "engine/element_text.h"
#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

void UiWindow::DrawCaptionText(const Text& text, bool restoreBackground, bool present)
{
    WindowRecord* record = Record();
    if (!record || frameStyle == FRAME_SKIN || captionStyle == 0 || !(captionStyle & CAPTION_TEXT))
        return;
    const int m = FrameMargin(record->hwnd);
    const int left = m + ((captionStyle & CAPTION_ICON) ? 28 : 8);
    const int keep = m + 5 + 28 * int(captionButtons.size()) + ((captionStyle & CAPTION_CLOSE) ? 11 : 0);
    const int width = size.cx - keep - left;
    if (width <= 0)
        return;
    const RectF rect = MakeRectF(left, m + 6, width, 17);
    if (restoreBackground)
        BitBlt(record->composeDc, left, m + 6, width, 17, record->backgroundDc, left, m + 6, SRCCOPY);
    const Argb colour = ColorToArgb(IsBackgroundDark(windowIndex, rect) ? 0xFFFFFF : 0, 225);
    DrawElementText(rect, record->composeGraphics, text, DefaultFont, colour, 3, 3, 0, 0, TEXT_EFFECT_GLOW);
    if (present)
        RepaintWindowRect(windowIndex, rect, 1, false);
}
