// A drawn text kept as a picture. Text through GDI+ is among the dearest things a window
// draws (the glow alone draws the string four times and resamples it twice), while a
// caption changes seldom: the text and its effect are drawn once over transparency and
// laid over the target on every later call that shows the same.
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>

#include "engine/back_buffer.h"
#include "engine/colour.h"
#include "engine/geometry.h"
#include "platform/handles.h"
#include "platform/types.h"

class TextLayer {
public:
    // Draws into target as DrawElementText(rect, target's graphics, text, font, textColor,
    // alignment, trimming, hotkeyPrefix, flags, effect, no effect colour, target's DC)
    // would: through the kept picture
    // when all of these are as last time, otherwise drawing and keeping a new one.
    void Draw(BackBuffer& target, const RectF& rect, const Text& text, Gdiplus::GpFont* font, Argb textColor,
              int alignment, int trimming, int hotkeyPrefix, int flags, int effect);
    // Lays the kept picture, as the last Draw left it, over the part of target inside clip:
    // a partial repaint that restored the background there puts back what lay on it.
    // Nothing happens while no picture is kept.
    void LayOver(BackBuffer& target, const RectF& clip) const;
    void Reset();

private:
    struct Key {
        RectF rect;
        Text text;
        Gdiplus::GpFont* font = nullptr;
        Argb textColor = 0;
        int alignment = 0, trimming = 0, hotkeyPrefix = 0, flags = 0, effect = 0;
        bool operator==(const Key& o) const
        {
            return rect == o.rect && text == o.text && font == o.font && textColor == o.textColor &&
                alignment == o.alignment && trimming == o.trimming && hotkeyPrefix == o.hotkeyPrefix &&
                flags == o.flags && effect == o.effect;
        }
    };
    bool Render(const Key& key);

    std::optional<Key> key_;
    BackBuffer picture_;  // only grows, as titles come and go
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // The part of the picture that holds anything, in its own coordinates: blending the
    // transparent rest would change nothing.
    RECT used_{};
};
