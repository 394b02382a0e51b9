// UiPicture: an element that shows one image scaled into its rectangle. Every skinned
// window has one without an image over its icon, as the hit area of the system menu.
#pragma once

#include <vector>

#include "engine/element.h"
#include "engine/image.h"

class UiPicture : public UiElement {
public:
    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                  int present) override;
    int Create(HWND host, int x, int y, int width, int height, const ByteSet& imageBytes, bool playing = false,
               bool fixZeroDelays = false, int border = 0, bool visible = true);
    void Paint(int windowIndex, int elementIndex, const RectF& rect, int present);

    UiImage& Image() { return image_; }

private:
    UiImage image_;
    int playing_ = 0;
    int border_ = 0;
    int currentFrame_ = 0;
    int frameCount_ = 0;
    int frameTimerRunning_ = 0;
    std::vector<int> frameDelays_;
};
