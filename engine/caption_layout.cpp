/*
 * Turns caption style bits into a list of button kinds, and that list into rectangles placed from
 * the window's right edge leftwards.
 */
#include "engine/caption_layout.h"

#include "engine/caption_button.h"

std::vector<int> CaptionButtonKinds(int captionStyle)
{
    std::vector<int> kinds;
    for (int kind : {CAPTION_CLOSE, CAPTION_MAXIMIZE, CAPTION_MINIMIZE, CAPTION_MENU, CAPTION_SKIN, CAPTION_FEEDBACK,
                     CAPTION_SETTINGS})
        if (captionStyle & kind)
            kinds.push_back(kind);
    return kinds;
}

CaptionRow CaptionRowLayout(int windowWidth, int margin, int captionStyle, const std::vector<int>& buttonKinds)
{
    const int m = margin;
    CaptionRow row;
    row.icon = MakeRectF(m + 6, m + 6, 16, 16);
    // The buttons stand 3 pixels in from the frame, each against the one to its right.
    int x = windowWidth - m - 3;
    // For width 400 and margin 0, close, maximise and minimise start at 358, 330 and 302.
    for (int kind : buttonKinds) {
        const int width = kind == CAPTION_CLOSE ? CAPTION_CLOSE_WIDTH : CAPTION_BUTTON_WIDTH;
        x -= width;
        row.buttons.push_back(MakeRectF(x, m + 1, width, CAPTION_BUTTON_HEIGHT));
    }
    // The title ends 2 pixels before the leftmost button.
    const int left = m + ((captionStyle & CAPTION_ICON) ? 28 : 8);
    // The count comes from buttonKinds but the close button's extra from captionStyle, so both
    // must agree about it. The same window keeps 5 + 84 + 11 = 100, ending the title at 300.
    const int keep = m + 5 + CAPTION_BUTTON_WIDTH * int(buttonKinds.size()) +
        ((captionStyle & CAPTION_CLOSE) ? CAPTION_CLOSE_EXTRA : 0);
    row.title = MakeRectF(left, m + 6, windowWidth - keep - left, 17);
    return row;
}
