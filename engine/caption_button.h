// UiCaptionButton: a button on a skinned window's caption (close, maximise/restore,
// minimise, and four that only report their click). Every look is a cell of CaptionSprite.
#pragma once

#include "engine/element.h"

// Caption-button kinds; the same bits are a UiWindow's caption-style bits.
enum CaptionBits : int {
    CAPTION_ICON = 1,
    CAPTION_TEXT = 2,
    CAPTION_CLOSE = 4,
    CAPTION_MAXIMIZE = 8,
    CAPTION_MINIMIZE = 16,
    CAPTION_MENU = 32,
    CAPTION_SKIN = 64,
    CAPTION_FEEDBACK = 128,
    CAPTION_SETTINGS = 256,
    CAPTION_DEFAULTS = 0x400,
};

enum CaptionCell { CAPTION_CELL_NORMAL = 0, CAPTION_CELL_HOVER = 1, CAPTION_CELL_PRESSED = 2 };

// The sprite cell (x, 2, width, 19) of a kind and look; zoomed picks the restore glyph
// of the maximise button. An empty rectangle for a kind that has no cells.
RectF CaptionSpriteCell(int buttonKind, CaptionCell cell, bool zoomed);

// The part of a sprite cell that lies inside a sprite spriteHeight pixels high; dest
// shrinks with it so that the cell keeps its scale.
RectF ClipCellToSprite(const RectF& cell, int spriteHeight, RectF& dest);

class UiCaptionButton : public UiElement {
public:
    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                  int present) override;
    int Create(HWND host, int x, int y, int width, int height, int buttonKind, bool visible = true);
    int Kind() const { return buttonKind_; }

    UINT LastDrawnMessage() const { return lastDrawnMessage_; }
    int FadeAlpha() const { return fadeAlpha_; }

private:
    void DrawCell(HWND hwnd, CaptionCell cell, int startAlpha, int windowIndex, int elementIndex, int present);

    UINT lastDrawnMessage_ = 0;
    int fadeAlpha_ = 0;
    int buttonKind_ = 0;
};
