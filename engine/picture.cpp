#include "engine/picture.h"

#include "engine/drawing.h"
#include "engine/repaint.h"
#include "engine/window_registry.h"

int UiPicture::Create(HWND host, int x, int y, int width, int height, const ByteSet& imageBytes, bool playing,
                      bool fixZeroDelays, int border, bool visible)
{
    image_.LoadFromBytes(imageBytes);
    playing_ = playing ? 1 : 0;
    border_ = border;
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_PICTURE, visible ? 1 : 0, 1);
    frameCount_ = image_.FrameCount();
    image_.GetFrameDelays(frameDelays_);
    if (fixZeroDelays)
        for (int& delay : frameDelays_)
            if (delay == 0)
                delay = 10;
    if (visible)
        Redraw();
    return Id();
}

int UiPicture::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                         int present)
{
    switch (msg) {
    case WM_DESTROY:
        if (playing_)
            KillTimer(hwnd, ElementTimerId(Id()));
        currentFrame_ = frameCount_ = playing_ = frameTimerRunning_ = 0;
        image_.Dispose();
        break;
    case WM_TIMER:
        if (playing_ && frameCount_ > 0)
            Paint(windowIndex, elementIndex, Rect(), present);
        else
            KillTimer(hwnd, wParam);
        break;
    case WM_PAINT:
        if (playing_) {
            if (!frameTimerRunning_) {
                Paint(windowIndex, elementIndex, Rect(), present);
                frameTimerRunning_ = 1;
            }
        } else {
            currentFrame_ = 0;
            Paint(windowIndex, elementIndex, Rect(), present);
        }
        break;
    default:
        break;
    }
    return 0;
}

void UiPicture::Paint(int windowIndex, int elementIndex, const RectF& rect, int present)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (window && Visible()) {
        if (currentFrame_ >= frameCount_)
            currentFrame_ = 0;
        RestoreElementBackground(windowIndex, elementIndex, rect, 0, present);
        window = GetWindowRecord(windowIndex);
        if (image_.Handle()) {
            if (frameCount_ > 0)
                image_.SelectFrame(currentFrame_);
            DrawImageRectF(window->composeGraphics, image_.Handle(), rect);
        }
        if (border_ != 0)
            DrawFrameRect(window->composeGraphics, rect, uint32_t(border_));
        if (frameCount_ == 0) {
            PresentElement(windowIndex, elementIndex, rect, present, true);
        } else {
            PresentElement(windowIndex, elementIndex, rect, present, false, true);
            const UINT_PTR timer = ElementTimerId(Id());
            KillTimer(window->hwnd, timer);
            // A list of delays shorter than the frames gives the missing frames a tenth of a second.
            const int delay = size_t(currentFrame_) < frameDelays_.size() ? frameDelays_[size_t(currentFrame_)] : 10;
            SetElementTimer(window->hwnd, timer, delay * 10);
            if (present == 1)
                PresentRect(windowIndex, rect, 255);
        }
    }
    ++currentFrame_;
}
