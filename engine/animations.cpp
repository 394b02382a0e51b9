#include "engine/animations.h"

#include "engine/colour.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

#include "platform/form_runtime.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

namespace {

// The scratch buffer is cleared to transparent white; held premultiplied that is 0, so a
// pixel no frame reaches adds no colour on the screen.
constexpr Argb SCRATCH_CLEAR = 0x00FFFFFF;

// The 32-bit DIB section selected into dc, as rows counted from the top.
struct DibRows {
    uint32_t* first = nullptr;
    ptrdiff_t step = 0;  // in pixels, from one row to the next one down
    int width = 0, height = 0;
    uint32_t* Row(int y) const { return first + step * y; }
};
bool SelectedDib(HDC dc, DibRows& rows)
{
    DIBSECTION dib{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObjectA(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits || dib.dsBm.bmBitsPixel != 32)
        return false;
    rows.width = dib.dsBm.bmWidth;
    rows.height = dib.dsBm.bmHeight;
    const ptrdiff_t stride = dib.dsBm.bmWidthBytes / 4;
    uint32_t* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
    const bool bottomUp = dib.dsBmih.biHeight > 0;
    rows.first = bottomUp ? bits + stride * (rows.height - 1) : bits;
    rows.step = bottomUp ? -stride : stride;
    return true;
}

bool Inside(const DibRows& rows, int x, int y, int width, int height)
{
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= rows.width && y + height <= rows.height;
}

// Every channel, alpha included, of out becomes (in x a + out x (255 - a) + 127) / 255, as
// the system's blend computes it; over a transparent target (overTransparent) out is not
// read and counts as 0, which gives the same pixels as a clear to 0 followed by the blend.
// Four pixels at a time, each channel in a 16-bit lane, where no sum can reach 65536
// (255 x 255 + 127 + 255); a row's last pixels go through the same lanes, padded.
__attribute__((target("sse2"))) void BlendPixelsSse2(uint32_t* out, const uint32_t* in, __m128i alpha, __m128i keep,
                                                     bool overTransparent)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), alpha), half);
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), alpha), half);
    if (!overTransparent) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep));
        high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep));
    }
    // t / 255 as (t + 1 + t / 256) / 256, exact for every sum that can occur here.
    low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, one), _mm_srli_epi16(low, 8)), 8);
    high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, one), _mm_srli_epi16(high, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
}

__attribute__((target("sse2"))) void BlendRowSse2(uint32_t* out, const uint32_t* in, int width, uint32_t a,
                                                  bool overTransparent)
{
    const __m128i alpha = _mm_set1_epi16(short(a)), keep = _mm_set1_epi16(short(255 - a));
    int i = 0;
    for (; i + 4 <= width; i += 4)
        BlendPixelsSse2(out + i, in + i, alpha, keep, overTransparent);
    if (i < width) {
        uint32_t source[4] = {}, target[4] = {};
        std::copy(in + i, in + width, source);
        std::copy(out + i, out + width, target);
        BlendPixelsSse2(target, source, alpha, keep, overTransparent);
        std::copy(target, target + (width - i), out + i);
    }
}

bool HasSse2()
{
    static const bool present = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
    return present;
}

// A constant-alpha blend between two DIB sections of the same size rectangle, in memory,
// over what target holds or (overTransparent) over a target taken as cleared to 0. Under
// Wine this costs a fifteenth of AlphaBlend, which the 25 frames of a whole window need.
// False, doing nothing, without SSE2, when either DC holds no such DIB or a rectangle
// leaves it.
bool BlendInMemory(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int alpha,
                   bool overTransparent = false)
{
    DibRows to, from;
    if (!HasSse2() || !SelectedDib(target, to) || !SelectedDib(source, from) || !Inside(to, x, y, width, height) ||
        !Inside(from, sourceX, sourceY, width, height))
        return false;
    GdiFlush();
    for (int row = 0; row < height; ++row)
        BlendRowSse2(to.Row(y + row) + x, from.Row(sourceY + row) + sourceX, width, uint32_t(alpha), overTransparent);
    return true;
}

void ReportBlend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                 int sourceHeight, int alpha)
{
    if (AnimationWatcher().blended)
        AnimationWatcher().blended(
            AnimationBlend{target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, alpha});
}

void Blend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
           int sourceHeight, int alpha)
{
    const bool sameSize = width == sourceWidth && height == sourceHeight;
    if (!sameSize || !BlendInMemory(target, x, y, width, height, source, sourceX, sourceY, alpha)) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(alpha), 0};
        AlphaBlend(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend);
    }
    ReportBlend(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, alpha);
}

void Present(HWND hwnd, HDC source, int width, int height)
{
    GdiFlush();
    PresentLayeredWindow(hwnd, source, width, height);
    if (AnimationWatcher().presented)
        AnimationWatcher().presented(hwnd, source, width, height);
}

void FrameSleep(int ms)
{
    if (AnimationWatcher().delay)
        AnimationWatcher().delay(ms);
    else
        Delay(ms);
}

void ClearScratch(BackBuffer& scratch)
{
    scratch.Clear(SCRATCH_CLEAR);
}

SIZE RecordSize(const WindowRecord& record)
{
    return SIZE{record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
}

// The window is still the one the animation started on: a message that ShowWindow sends
// synchronously may have ended the skin or the window.
bool StillSkinned(int windowIndex, HWND hwnd, UiWindow* owner)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    return record && record->hwnd == hwnd && record->owner == owner && IsWindow(hwnd);
}

void ExtendedStyle(HWND hwnd, LONG add, LONG remove)
{
    SetWindowLongA(hwnd, GWL_EXSTYLE, (GetWindowLongA(hwnd, GWL_EXSTYLE) | add) & ~remove);
}

void PlayFade(HWND hwnd, BackBuffer& scratch, HDC picture, int w, int h, int alpha, int step)
{
    for (int i = 1; i <= ANIMATION_FRAMES; ++i) {
        DrawFadeFrame(hwnd, scratch, picture, w, h, alpha - step * (i - 1));
        FrameSleep(ANIMATION_FRAME_SLEEP_MS);
    }
}

void PlayZoom(HWND hwnd, BackBuffer& scratch, HDC picture, int w, int h, int alpha)
{
    const int zstep = alpha / ZOOM_FRAMES;
    int s = 0;
    for (int i = 1; i <= ZOOM_FRAMES; ++i) {
        ClearScratch(scratch);
        const int a = alpha - zstep * (i - 1);
        int x, y, width, height;
        if (1.5 * i - 5 <= GEOMETRY_TOLERANCE) {
            // The first frames swell the picture by 1.5 pixels a frame around its centre.
            const double grow = 1.5 * i;
            x = y = int(-grow / 2);
            width = int(w + grow);
            height = int(h + grow);
        } else {
            s += 2;
            x = y = int(s / 2.0 - 5);
            width = w + 10 - s;
            height = h + 10 - s;
        }
        Blend(scratch.Dc(), x, y, width, height, picture, 0, 0, w, h, a);
        Present(hwnd, scratch.Dc(), w, h);
        FrameSleep(15 - i > GEOMETRY_TOLERANCE ? 15 - i : 1);
    }
}

void PlayWipe(int windowIndex, HWND hwnd, BackBuffer& scratch, int w, int h, int alpha, int step, int type)
{
    const int side = (type == CLOSE_ANIM_WIPE_RIGHT || type == CLOSE_ANIM_WIPE_LEFT) ? w : h;
    const int strip = side / ANIMATION_FRAMES;
    for (int i = 1; i <= ANIMATION_FRAMES; ++i) {
        ClearScratch(scratch);
        DrawWipeFrame(windowIndex, scratch.Dc(), w, h, alpha - step * (i - 1), strip * (i - 1), type);
        FrameSleep(ANIMATION_FRAME_SLEEP_MS);
    }
}

}  // namespace

AnimationWatch& AnimationWatcher()
{
    static AnimationWatch watch;
    return watch;
}

void DrawFadeFrame(HWND hwnd, BackBuffer& scratch, HDC source, int w, int h, int alpha)
{
    ComposeFadeFrame(scratch, source, w, h, alpha);
    Present(hwnd, scratch.Dc(), w, h);
}

void ComposeFadeFrame(BackBuffer& scratch, HDC source, int w, int h, int alpha)
{
    // The frame covers the whole scratch buffer, and the transparent clear leaves every
    // pixel 0: the clear and the blend over it are one pass that writes the scaled
    // picture, without filling the buffer first or reading it back.
    const bool wholeBuffer = SCRATCH_CLEAR >> 24 == 0 && scratch.Width() == w && scratch.Height() == h;
    if (wholeBuffer && BlendInMemory(scratch.Dc(), 0, 0, w, h, source, 0, 0, alpha, true)) {
        ReportBlend(scratch.Dc(), 0, 0, w, h, source, 0, 0, w, h, alpha);
        return;
    }
    ClearScratch(scratch);
    Blend(scratch.Dc(), 0, 0, w, h, source, 0, 0, w, h, alpha);
}

void UiWindow::ShowAnimated(int animate)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    const HWND hwnd = record->hwnd;
    if (record->alpha == -1) {
        // Layered only while the frames play: from then on the window paints itself from
        // its compose buffer again.
        ExtendedStyle(hwnd, WS_EX_LAYERED, 0);
        FadeInWindow(windowIndex, animate);
        if (!StillSkinned(windowIndex, hwnd, this))
            return;
        ExtendedStyle(hwnd, 0, WS_EX_LAYERED);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    Blend(record->layeredDc, 0, 0, size.cx, size.cy, record->composeDc, 0, 0, size.cx, size.cy, 1);
    const SIZE windowSize = RecordSize(*record);
    Present(hwnd, record->layeredDc, windowSize.cx, windowSize.cy);
    FadeInWindow(windowIndex, animate);
}

void FadeInWindow(int windowIndex, int animate)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!record || !owner)
        return;
    const HWND hwnd = record->hwnd;
    const SIZE size = RecordSize(*record);
    const int w = size.cx, h = size.cy;
    owner->inputLock = 1;
    BackBuffer scratch;
    scratch.Create(nullptr, w, h);
    DrawFadeFrame(hwnd, scratch, record->composeDc, w, h, 1);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    if (!StillSkinned(windowIndex, hwnd, owner))
        return;
    record = GetWindowRecord(windowIndex);
    const int target = record->alpha == -1 ? 255 : record->alpha;
    const int step = target / ANIMATION_FRAMES;
    const HDC source = record->composeDc;
    if (animate == 1) {
        for (int i = 1; i <= ANIMATION_FRAMES; ++i) {
            DrawFadeFrame(hwnd, scratch, source, w, h, step * (i - 1));
            FrameSleep(ANIMATION_FRAME_SLEEP_MS);
        }
    }
    DrawFadeFrame(hwnd, scratch, source, w, h, FADE_IN_LAST_ALPHA);
    scratch.Release();
    owner->inputLock = 0;
}

void PlayCloseAnimation(int windowIndex, int type)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    UiWindow* owner = GetWindowOwner(windowIndex);
    if (!record || !owner || type == CLOSE_ANIM_NONE)
        return;
    const HWND hwnd = record->hwnd;
    owner->inputLock = 1;
    const SIZE size = RecordSize(*record);
    const int w = size.cx, h = size.cy;
    if (record->alpha == -1) {
        // The window turns layered for good; its picture keeps the frame margin
        // transparent, as the ordinary window's region had hidden it.
        owner->layeredBuffer.Create(nullptr, w, h);
        record->layeredDc = owner->layeredBuffer.Dc();
        record->layeredGraphics = owner->layeredBuffer.Graphics();
        ExtendedStyle(hwnd, WS_EX_LAYERED, 0);
        const int m = FRAME_MARGIN;
        Blend(record->layeredDc, m, m, w - 2 * m, h - 2 * m, record->composeDc, m, m, w - 2 * m, h - 2 * m, 255);
        record->alpha = 255;
    }
    BackBuffer scratch;
    scratch.Create(nullptr, w, h);
    const int alpha = record->alpha;
    const int step = alpha / ANIMATION_FRAMES;
    if (type == CLOSE_ANIM_FADE)
        PlayFade(hwnd, scratch, record->layeredDc, w, h, alpha, step);
    else if (type == CLOSE_ANIM_ZOOM)
        PlayZoom(hwnd, scratch, record->layeredDc, w, h, alpha);
    else
        PlayWipe(windowIndex, hwnd, scratch, w, h, alpha, step, type);
    ClearScratch(scratch);
    Present(hwnd, scratch.Dc(), w, h);
    scratch.Release();
    owner->inputLock = 0;
}

void DrawWipeFrame(int windowIndex, HDC dc, int w, int h, int alpha, int offset, int type)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    if (!record)
        return;
    ComposeWipeFrame(windowIndex, dc, w, h, alpha, offset, type);
    Present(record->hwnd, dc, w, h);
}

void ComposeWipeFrame(int windowIndex, HDC dc, int w, int h, int alpha, int offset, int type)
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    if (!record)
        return;
    const bool columns = type == CLOSE_ANIM_WIPE_RIGHT || type == CLOSE_ANIM_WIPE_LEFT;
    const int side = columns ? w : h;
    const int n = side - offset;
    const int edge = n - WIPE_SOFT_EDGE;
    // alpha / WIPE_SOFT_EDGE x (n - j) in whole numbers: in binary floating point 255 / 100
    // x 100 falls just short of 255 and truncates to 254.
    auto stripAlpha = [&](int j) { return j < edge ? alpha : alpha * (n - j) / WIPE_SOFT_EDGE; };
    // Neighbouring strips of one alpha go as one rectangle: a constant-alpha blend treats
    // every pixel alike, so the picture is the same as strip by strip, at a fraction of
    // the calls (the whole frame would otherwise be up to side calls).
    for (int first = 1; first <= n;) {
        const int a = stripAlpha(first);
        int last = first;
        while (last < n && stripAlpha(last + 1) == a)
            ++last;
        const int count = last - first + 1;
        int x = 0, y = 0, width = w, height = h;
        switch (type) {
        case CLOSE_ANIM_WIPE_RIGHT:  // columns from the right edge: the moving edge on the left
            x = w - last;
            width = count;
            break;
        case CLOSE_ANIM_WIPE_LEFT:  // columns from the left edge
            x = first - 1;
            width = count;
            break;
        case CLOSE_ANIM_WIPE_DOWN:  // rows from the bottom: the moving edge at the top
            y = h - last;
            height = count;
            break;
        default:  // rows from the top: the moving edge at the bottom
            y = first - 1;
            height = count;
            break;
        }
        Blend(dc, x, y, width, height, record->layeredDc, x, y, width, height, a);
        first = last + 1;
    }
}
