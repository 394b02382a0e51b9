/*
 * Loads a picture, paints it and plays its frames. Paint draws the current frame, arms the element
 * timer with that frame's delay and steps currentFrame_; the timer message leads back into Paint.
 * frameCount_ is set by loading and decides between a still and an animated picture, so loading
 * comes before any painting. frameTimerRunning_ keeps ordinary paint messages from driving the
 * animation as well.
 */
#include "engine/picture.h"

#include "engine/drawing.h"
#include "engine/repaint.h"
#include "engine/window_registry.h"

// Decodes nothing: it steps from block to block and remembers where the last image with a finished
// chain of sub-blocks ended.
ByteSet GifCompleteFrames(const ByteSet& bytes)
{
    const size_t n = bytes.size();
    if (n < 13 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F')
        return {};
    // The table size in bytes, or 0 when the top bit says there is none. A packed byte of 0x87
    // gives 3 << 8 = 768, three bytes for each of 256 colours.
    auto colourTable = [](unsigned char packed) { return (packed & 0x80) ? size_t(3) << ((packed & 7) + 1) : 0; };
    size_t at = 13 + colourTable(bytes[10]);
    // Sub-blocks: a length byte, that many bytes, until a length of 0; false when cut off.
    auto skipSubBlocks = [&](size_t& p) {
        while (p < n) {
            const size_t length = bytes[p];
            ++p;
            if (length == 0)
                return true;
            // This may jump past n; the loop then ends and the chain counts as cut off, without a
            // read beyond the data.
            p += length;
        }
        return false;
    };
    size_t lastFrameEnd = 0;
    while (at < n) {
        const unsigned char block = bytes[at];
        if (block == 0x3B)
            break;
        if (block == 0x21) {  // extension: label, sub-blocks
            size_t p = at + 2;
            if (p > n || !skipSubBlocks(p))
                break;
            at = p;
        } else if (block == 0x2C) {  // image: descriptor, local table, code size, sub-blocks
            if (at + 10 > n)
                break;
            // Ten bytes of separator and descriptor, the local table, then one byte of code size.
            // With a packed byte of 0x81 the table has 12 bytes and the sub-blocks begin at at +
            // 23.
            size_t p = at + 10 + colourTable(bytes[at + 9]) + 1;
            if (p > n || !skipSubBlocks(p))
                break;
            at = p;
            // Extensions do not move this mark, so those after the last complete image are cut off
            // with the rest.
            lastFrameEnd = at;
        } else {
            break;
        }
    }
    if (lastFrameEnd == 0)
        return {};
    ByteSet prefix(bytes.begin(), bytes.begin() + ptrdiff_t(lastFrameEnd));
    prefix.push_back(0x3B);
    return prefix;
}

void UiPicture::LoadImage(const ByteSet& imageBytes)
{
    if (!image_.LoadFromBytes(imageBytes)) {
        // Damaged frames of a GIF make the decoder refuse the whole file.
        const ByteSet complete = GifCompleteFrames(imageBytes);
        // A prefix as long as the input would only repeat the load that has just failed.
        if (!complete.empty() && complete.size() < imageBytes.size())
            image_.LoadFromBytes(complete);
    }
    frameCount_ = image_.FrameCount();
}

int UiPicture::Create(HWND host, int x, int y, int width, int height, const ByteSet& imageBytes, bool playing,
                      bool fixZeroDelays, int border, bool visible)
{
    LoadImage(imageBytes);
    playing_ = playing ? 1 : 0;
    border_ = border;
    frameTimerRunning_ = 0;
    currentFrame_ = 0;
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_PICTURE, visible ? 1 : 0, 1);
    image_.GetFrameDelays(frameDelays_);
    // Delays count hundredths of a second, so 10 makes a frame without a delay last 100 ms.
    if (fixZeroDelays)
        for (int& delay : frameDelays_)
            if (delay == 0)
                delay = 10;
    if (visible)
        Redraw();
    return Id();
}

int UiPicture::CreateFromHandle(HWND host, int x, int y, int width, int height, HICON icon, int border, bool visible)
{
    image_.LoadFromIcon(icon);
    frameCount_ = image_.FrameCount();
    playing_ = 0;
    border_ = border;
    frameTimerRunning_ = 0;
    currentFrame_ = 0;
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_PICTURE, visible ? 1 : 0, 1);
    if (visible)
        Redraw();
    return Id();
}

int UiPicture::Playing(std::optional<int> value)
{
    // Both starting and stopping go back to the first frame. Stopping also clears the timer flag;
    // otherwise the paint after the next start would be ignored.
    if (value) {
        currentFrame_ = 0;
        playing_ = *value;
        if (*value == 0)
            frameTimerRunning_ = 0;
        Redraw();
    }
    return playing_;
}

void UiPicture::SetImage(const ByteSet& imageBytes, bool redraw)
{
    LoadImage(imageBytes);
    // The old picture's delays would time the new one's frames.
    if (!image_.GetFrameDelays(frameDelays_))
        frameDelays_.clear();
    if (redraw)
        Redraw();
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
        // Paint arms the timer for a stopped animation too; its next tick arrives here, finds
        // nothing to animate and ends the timer.
        if (Animates())
            Paint(windowIndex, elementIndex, Rect(), present);
        else
            KillTimer(hwnd, wParam);
        break;
    case WM_PAINT:
        if (Animates()) {
            // Every Paint moves on by one frame, so while the timer runs, repaints are left to it;
            // otherwise each would skip ahead.
            if (!frameTimerRunning_) {
                Paint(windowIndex, elementIndex, Rect(), present);
                frameTimerRunning_ = 1;
            }
        } else {
            // Paint leaves the counter one further on, so a picture that does not play is set back
            // to its first frame each time.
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
        // With three frames the counter goes 0, 1, 2, and the 3 left by the last Paint becomes 0
        // here.
        if (currentFrame_ >= frameCount_)
            currentFrame_ = 0;
        int noFade = 0;
        const bool still = frameCount_ == 0;
        PaintInPlace(
            windowIndex, elementIndex, present, noFade, 0,
            [&](GpGraphics* graphics, const RectF&) {
                if (image_.Handle()) {
                    // A frame that does not decode leaves the last one that did.
                    if (!still)
                        image_.SelectFrame(currentFrame_);
                    DrawImageRectF(graphics, image_.Handle(), rect);
                }
                if (border_ != 0)
                    DrawFrameRect(graphics, rect, uint32_t(border_));
            },
            still ? Presentation::Immediate : Presentation::Deferred);
        // Looked up again, as the record may be gone after the painting.
        window = GetWindowRecord(windowIndex);
        if (!still && window) {
            const UINT_PTR timer = ElementTimerId(Id());
            KillTimer(window->hwnd, timer);
            // A list of delays shorter than the frames gives the missing frames a tenth of a second.
            const int delay = size_t(currentFrame_) < frameDelays_.size() ? frameDelays_[size_t(currentFrame_)] : 10;
            // From hundredths of a second to milliseconds: a delay of 7 becomes 70.
            SetElementTimer(window->hwnd, timer, delay * 10);
            if (present == 1)
                PresentRect(windowIndex, rect, 255);
        }
    }
    // Counts on even when nothing was drawn. The wrap waits for the next Paint, so between paints
    // CurrentFrame() can equal FrameCount().
    ++currentFrame_;
}
