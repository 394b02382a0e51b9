#include "engine/text_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/element_text.h"

namespace {

// How far an effect reaches outside the text's rectangle: the glow starts 2 pixels left
// of and above it and ends a row below its bottom; the shadows are one pixel off.
constexpr int EFFECT_REACH = 4;

}  // namespace

void TextLayer::Reset()
{
    key_.reset();
    picture_.Release();
}

bool TextLayer::Render(const Key& key)
{
    key_.reset();
    left_ = int(std::floor(key.rect.x)) - EFFECT_REACH;
    top_ = int(std::floor(key.rect.y)) - EFFECT_REACH;
    width_ = int(std::ceil(key.rect.x + key.rect.width)) + EFFECT_REACH - left_;
    height_ = int(std::ceil(key.rect.y + key.rect.height)) + EFFECT_REACH - top_;
    // Premultiplied and drawn with the settings of the window's buffers, so the picture
    // holds exactly what drawing straight into them would add.
    if (width_ <= 0 || height_ <= 0)
        return false;
    if ((width_ > picture_.Width() || height_ > picture_.Height()) &&
        !picture_.Create(nullptr, std::max(width_, picture_.Width()), std::max(height_, picture_.Height())))
        return false;
    if (!picture_.Graphics())
        return false;
    GpGraphics* graphics = picture_.Graphics();
    picture_.Clear(0);
    // The text keeps the target's coordinates, for the graphics and for its DC alike.
    GdipResetWorldTransform(graphics);
    GdipTranslateWorldTransform(graphics, float(-left_), float(-top_), Gdiplus::MatrixOrderPrepend);
    POINT oldOrigin{};
    SetViewportOrgEx(picture_.Dc(), -left_, -top_, &oldOrigin);
    DrawElementText(key.rect, graphics, key.text, key.font, key.textColor, key.alignment, key.trimming,
                    key.hotkeyPrefix, key.flags, key.effect, std::nullopt, picture_.Dc());
    picture_.Flush();
    SetViewportOrgEx(picture_.Dc(), oldOrigin.x, oldOrigin.y, nullptr);
    used_ = RECT{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = picture_.Row(y);
        for (int x = 0; x < width_; ++x)
            if (row[x]) {
                used_.left = std::min<LONG>(used_.left, x);
                used_.right = std::max<LONG>(used_.right, x + 1);
                used_.top = std::min<LONG>(used_.top, y);
                used_.bottom = y + 1;
            }
    }
    key_ = key;
    return true;
}

void TextLayer::Draw(BackBuffer& target, const RectF& rect, const Text& text, GpFont* font, Argb textColor,
                     int alignment, int trimming, int hotkeyPrefix, int flags, int effect)
{
    if (!target.Graphics())
        return;
    const Key key{rect, text, font, textColor, alignment, trimming, hotkeyPrefix, flags, effect};
    if (!(key_ && *key_ == key) && !Render(key)) {
        DrawElementText(rect, target.Graphics(), text, font, textColor, alignment, trimming, hotkeyPrefix, flags,
                        effect, std::nullopt, target.Dc());
        return;
    }
    // The premultiplied picture over the target, as GDI+ lays one colour over another.
    LayOver(target, MakeRectF(left_, top_, width_, height_));
}

void TextLayer::LayOver(BackBuffer& target, const RectF& clip) const
{
    if (!key_ || !target.Dc())
        return;
    // Whole pixels, as the background copy before this one takes them.
    const int x0 = std::max(left_ + int(used_.left), int(clip.x)), y0 = std::max(top_ + int(used_.top), int(clip.y));
    const int x1 = std::min(left_ + int(used_.right), int(clip.x) + int(clip.width));
    const int y1 = std::min(top_ + int(used_.bottom), int(clip.y) + int(clip.height));
    if (x1 <= x0 || y1 <= y0)
        return;
    target.Flush();
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target.Dc(), x0, y0, x1 - x0, y1 - y0, picture_.Dc(), x0 - left_, y0 - top_, x1 - x0, y1 - y0, blend);
    GdiFlush();
}
