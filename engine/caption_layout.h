// The caption row of a skinned window: where the icon, the title and the caption buttons
// stand for a window of a given width. One pure function, so that creating the buttons,
// laying them out again after a resize, placing the title and limiting the window's
// width all agree.
#pragma once

#include <vector>

#include "engine/geometry.h"

constexpr int CAPTION_CLOSE_WIDTH = 39;
constexpr int CAPTION_BUTTON_WIDTH = 28;
constexpr int CAPTION_BUTTON_HEIGHT = 19;
// The close button is 11 pixels wider than the others.
constexpr int CAPTION_CLOSE_EXTRA = CAPTION_CLOSE_WIDTH - CAPTION_BUTTON_WIDTH;

struct CaptionRow {
    RectF icon;                  // the 16 x 16 icon, at (m + 6, m + 6)
    RectF title;                 // the title strip; its width may be 0 or less (no room)
    std::vector<RectF> buttons;  // one per kind given, in that order, right to left
};

// buttonKinds in the order the buttons stand from the right (close first when present);
// margin is the frame margin (0 while maximised).
CaptionRow CaptionRowLayout(int windowWidth, int margin, int captionStyle, const std::vector<int>& buttonKinds);
// The kinds of the caption buttons a caption style asks for, in the order of CaptionRow.
std::vector<int> CaptionButtonKinds(int captionStyle);
