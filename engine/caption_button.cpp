/*
 * Draws a caption button from the cells of one sprite strip and turns clicks into window commands.
 * OnMessage chooses the look for a message; DrawCell finds that look's cell, clips it to the strip
 * and paints it through PaintInPlace. Painting and the timer's StepFade share fadeAlpha_, while
 * lastDrawnMessage_ stops a run of equal mouse messages from drawing the same look again.
 */
#include "engine/caption_button.h"

#include "engine/drawing.h"
#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

// Close cells are 39 wide and 40 apart; the others are 28 wide and 29 apart, three to a glyph. A
// hovered minimise button starts at 294 + 29 = 323.
RectF CaptionSpriteCell(int buttonKind, CaptionCell cell, bool zoomed)
{
    int normalX = -1;
    switch (buttonKind) {
    case CAPTION_CLOSE:
        return MakeRectF(40 * int(cell), 2, 39, 19);
    case CAPTION_MAXIMIZE:
        normalX = zoomed ? 207 : 120;
        break;
    case CAPTION_MINIMIZE:
        normalX = 294;
        break;
    case CAPTION_MENU:
        normalX = 381;
        break;
    case CAPTION_SKIN:
        normalX = 468;
        break;
    case CAPTION_FEEDBACK:
        normalX = 555;
        break;
    case CAPTION_SETTINGS:
        normalX = 642;
        break;
    default:
        // The zero height makes DrawCell skip the image.
        return RectF{};
    }
    return MakeRectF(normalX + 29 * int(cell), 2, 28, 19);
}

int UiCaptionButton::Create(HWND host, int x, int y, int width, int height, int buttonKind, bool visible)
{
    buttonKind_ = buttonKind;
    // The kind is stored before this, because drawing reads it to pick the cell.
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_CAPTION_BUTTON, visible ? 1 : 0, 1);
    if (visible && Id() != 0)
        Redraw();
    return Id();
}

// A cell at y 2 and 19 high in a strip of 12 rows keeps 10 rows, so a dest 19 high becomes 10
// high. A strip of 2 rows or fewer leaves both heights 0.
RectF ClipCellToSprite(const RectF& cell, int spriteHeight, RectF& dest)
{
    RectF source = cell;
    const double bottom = double(cell.y) + cell.height;
    if (cell.height > 0 && bottom > spriteHeight) {
        // Rows below the strip do not exist: the cell keeps its scale and the element's
        // last rows show what lies under it, as a transparent row of the strip would.
        const double kept = spriteHeight > cell.y ? spriteHeight - double(cell.y) : 0;
        dest.height = float(double(dest.height) * kept / cell.height);
        source.height = float(kept);
    }
    return source;
}

void UiCaptionButton::DrawCell(HWND hwnd, CaptionCell cell, int startAlpha, int windowIndex, int elementIndex,
                               int present)
{
    PaintInPlace(windowIndex, elementIndex, present, fadeAlpha_, startAlpha, [&](GpGraphics* graphics, RectF rect) {
        if (!CaptionSprite.Handle())
            return;
        const RectF source = ClipCellToSprite(CaptionSpriteCell(buttonKind_, cell, IsZoomed(hwnd) != FALSE),
                                              CaptionSprite.Height(), rect);
        if (source.height > 0)
            DrawImageRectF(graphics, CaptionSprite.Handle(), rect, source);
    });
}

int UiCaptionButton::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                               int present)
{
    UiWindow* window = GetWindowOwner(windowIndex);
    switch (msg) {
    case WM_TIMER:
        StepFade(hwnd, wParam, windowIndex, fadeAlpha_);
        break;
    case UIM_CLICK:
        if (Disabled() == 0) {
            // Commands are posted, not sent, so they run after this handler has returned.
            if (buttonKind_ == CAPTION_CLOSE)
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
            else if (buttonKind_ == CAPTION_MAXIMIZE)
                PostMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
            else if (buttonKind_ == CAPTION_MINIMIZE && !IsIconic(hwnd))
                PostMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        }
        break;
    case WM_PAINT:
        DrawCell(hwnd, CAPTION_CELL_NORMAL, 102, windowIndex, elementIndex, present);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // Returning here leaves lastDrawnMessage_ as it was.
        if (Disabled() == 1)
            return 0;
        if (!(window && window->pressedIndex == elementIndex) && msg != lastDrawnMessage_)
            DrawCell(hwnd, CAPTION_CELL_HOVER, 102, windowIndex, elementIndex, present);
        break;
    case WM_LBUTTONDOWN:
        if (Disabled() == 1)
            return 0;
        if (msg != lastDrawnMessage_)
            DrawCell(hwnd, CAPTION_CELL_PRESSED, 153, windowIndex, elementIndex, present);
        break;
    default:
        break;
    }
    // Recorded even when nothing was drawn, so a paint or timer tick between two moves lets the
    // second one draw the hover look again.
    lastDrawnMessage_ = msg;
    return 0;
}
