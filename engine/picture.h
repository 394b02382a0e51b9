// UiPicture: an element that shows one image scaled into its rectangle and plays animated
// images frame by frame on its element timer. Every skinned window has one without an
// image over its icon, as the hit area of the system menu.
#pragma once

#include <optional>
#include <vector>

#include "engine/element.h"
#include "engine/image.h"

class UiPicture : public UiElement {
public:
    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                  int present) override;
    int Create(HWND host, int x, int y, int width, int height, const ByteSet& imageBytes, bool playing = false,
               bool fixZeroDelays = false, int border = 0, bool visible = true);
    // The icon's own pixels (its alpha kept); a still picture that does not play.
    int CreateFromHandle(HWND host, int x, int y, int width, int height, HICON icon, int border = 0,
                         bool visible = true);
    int Playing(std::optional<int> value = std::nullopt);
    // The new image is scaled into the old rectangle; its own delays replace the old ones.
    void SetImage(const ByteSet& imageBytes, bool redraw = true);
    // Draws the current frame (when visible) and moves on to the next.
    void Paint(int windowIndex, int elementIndex, const RectF& rect, int present);

    UiImage& Image() { return image_; }
    int CurrentFrame() const { return currentFrame_; }
    int FrameCount() const { return frameCount_; }
    const std::vector<int>& FrameDelays() const { return frameDelays_; }
    bool FrameTimerRunning() const { return frameTimerRunning_ != 0; }

private:
    void LoadImage(const ByteSet& imageBytes);
    // Animated: its frames play on the timer. A still picture is painted like a stopped one,
    // whatever playing says.
    bool Animates() const { return playing_ && frameCount_ > 0; }

    UiImage image_;
    int playing_ = 0;
    int border_ = 0;
    int currentFrame_ = 0;
    int frameCount_ = 0;
    int frameTimerRunning_ = 0;
    std::vector<int> frameDelays_;
};

// A GIF whose later frames are damaged still shows the frames before them: the bytes up to
// the end of the last complete frame, with the trailer, or empty when bytes is not a GIF
// or has no complete frame.
ByteSet GifCompleteFrames(const ByteSet& bytes);
