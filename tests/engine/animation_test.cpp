// The show and close animations, watched frame by frame: every blend (its rectangle,
// source and constant alpha), every present and every sleep is recorded, and the expected
// sequences come from the animations' own numbers: 25 frames of 8 ms, alpha steps of a
// 25th, the zoom's swell and shrink, the wipes' strips and their 100-strip soft edge.
#include "tests/engine/engine_test_support.h"
#include "tests/engine/probe_element.h"

#include <map>
#include <vector>

#include "engine/animations.h"
#include "engine/drawing.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

namespace {

using namespace engine_test;

constexpr int W = 500, H = 400;

struct Frame {
    std::vector<AnimationBlend> blends;  // made into the buffer this frame presents
    HDC presented = nullptr;
    bool visible = false;
    int inputLock = 0;
    LONG exStyle = 0;
    int sleep = -1;  // the sleep after the frame; -1 none
    bool premultiplied = true;
    uint32_t sample = 0;  // the presented pixel at (60, 60)
};

// Premultiplied ARGB of the DIB selected into dc, counted from the top-left.
uint32_t DcPixel(HDC dc, int x, int y)
{
    DIBSECTION dib{};
    GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof dib, &dib);
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    if (!bits || x < 0 || y < 0 || x >= dib.dsBm.bmWidth || y >= dib.dsBm.bmHeight)
        return 0;
    return bits[size_t(dib.dsBm.bmHeight - 1 - y) * size_t(dib.dsBm.bmWidth) + size_t(x)];
}

// No pixel of the buffer carries more colour than its alpha allows.
bool AllPremultiplied(HDC dc)
{
    GdiFlush();
    DIBSECTION dib{};
    GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof dib, &dib);
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    if (!bits)
        return false;
    const size_t count = size_t(dib.dsBm.bmWidth) * size_t(dib.dsBm.bmHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i], a = p >> 24;
        if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a)
            return false;
    }
    return true;
}

// Records everything the animations do while it lives; sleeps are recorded, not slept.
class Recorder {
public:
    explicit Recorder(UiWindow& ui, bool checkPixels = false) : ui_(ui)
    {
        AnimationWatch& watch = AnimationWatcher();
        watch.blended = [this](const AnimationBlend& blend) { pending_.push_back(blend); };
        watch.presented = [this, checkPixels](HWND hwnd, HDC source, int width, int height) {
            Frame frame;
            frame.blends.swap(pending_);
            frame.presented = source;
            frame.visible = IsWindowVisible(hwnd) != FALSE;
            frame.inputLock = ui_.inputLock;
            frame.exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
            if (checkPixels)
                frame.premultiplied = AllPremultiplied(source);
            frame.sample = DcPixel(source, 60, 60);
            frames.push_back(frame);
            if (onPresent)
                onPresent(int(frames.size()));
        };
        watch.delay = [this](int ms) {
            if (!frames.empty() && frames.back().sleep == -1)
                frames.back().sleep = ms;
            else
                strayDelays.push_back(ms);
        };
    }
    ~Recorder() { AnimationWatcher() = AnimationWatch(); }

    std::vector<Frame> frames;
    std::vector<AnimationBlend> Pending() const { return pending_; }
    std::vector<int> strayDelays;
    std::function<void(int frameNumber)> onPresent;

private:
    UiWindow& ui_;
    std::vector<AnimationBlend> pending_;
};

struct Skinned {
    explicit Skinned(int alpha = -1, int width = W, int height = H) : window(width, height)
    {
        ui.Create(window.hwnd, QuadrantSkin(width, height), std::nullopt, std::nullopt, alpha, 0, 5, 1, 1);
    }
    WindowRecord& Record() { return *GetWindowRecord(ui.windowIndex); }
    TestWindow window;
    UiWindow ui;
};

std::vector<int> Alphas(const std::vector<Frame>& frames)
{
    std::vector<int> alphas;
    for (const Frame& f : frames)
        for (const AnimationBlend& b : f.blends)
            alphas.push_back(b.alpha);
    return alphas;
}

std::vector<int> Sleeps(const std::vector<Frame>& frames)
{
    std::vector<int> sleeps;
    for (const Frame& f : frames)
        sleeps.push_back(f.sleep);
    return sleeps;
}

std::vector<int> Repeat(int value, int times)
{
    return std::vector<int>(size_t(times), value);
}

std::vector<int> Steps(int from, int step, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + step * i);
    return values;
}

std::vector<int> Then(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Show ---------------------------------------------------------------------------

TEST(ShowAnimation, OrdinaryWindowFadesInOverTwentyFiveFramesAndStaysOrdinary)
{
    Skinned s;
    ProbeElement probe(0xFF102030);
    probe.Create(s.window.hwnd, 100, 100, 40, 30);
    const uint32_t composedProbe = s.ui.composeBuffer.PixelAt(120, 115);
    Recorder recorder(s.ui);
    // A repaint request and a fade tick in the middle of the animation change nothing.
    recorder.onPresent = [&](int frame) {
        if (frame != 5)
            return;
        probe.colour = 0xFFF0E0D0;
        RepaintWindowRect(s.ui.windowIndex, probe.Rect(), 1);
        SendMessageA(s.window.hwnd, WM_TIMER, ElementTimerId(probe.Id()), 0);
    };
    ASSERT_FALSE(IsWindowVisible(s.window.hwnd));
    s.ui.ShowAnimated(1);

    const std::vector<Frame>& f = recorder.frames;
    ASSERT_EQ(f.size(), 27u);
    EXPECT_EQ(Alphas(f), Then(Then({1}, Steps(0, 10, 25)), {254}));
    EXPECT_EQ(Sleeps(f), Then(Then({-1}, Repeat(8, 25)), {-1}));
    EXPECT_TRUE(recorder.strayDelays.empty());
    EXPECT_FALSE(f[0].visible) << "the first, almost invisible frame comes before the window shows";
    for (size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(i == 0 || f[i].visible);
        EXPECT_EQ(f[i].inputLock, 1);
        EXPECT_TRUE(f[i].exStyle & WS_EX_LAYERED);
        ASSERT_EQ(f[i].blends.size(), 1u);
        const AnimationBlend& b = f[i].blends[0];
        EXPECT_EQ(b.source, s.Record().composeDc);
        EXPECT_EQ(b.target, f[i].presented);
        EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height, b.sourceX, b.sourceY, b.sourceWidth, b.sourceHeight}),
                  (std::vector<int>{0, 0, W, H, 0, 0, W, H}));
    }
    // The scratch buffer is not the window's own.
    EXPECT_NE(f[0].presented, s.Record().composeDc);
    EXPECT_NE(f[0].presented, s.Record().layeredDc);

    EXPECT_TRUE(IsWindowVisible(s.window.hwnd));
    EXPECT_FALSE(GetWindowLongA(s.window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(s.Record().alpha, -1);
    EXPECT_EQ(s.ui.inputLock, 0);
    EXPECT_EQ(s.ui.composeBuffer.PixelAt(120, 115), composedProbe);
    EXPECT_EQ(probe.ticks, 0);
    // From now on the window paints itself again, and repaints reach the compose buffer.
    RepaintWindowRect(s.ui.windowIndex, probe.Rect(), 1);
    EXPECT_PIXEL_NEAR(s.ui.composeBuffer.PixelAt(120, 115), 0xF0E0D0);
}

TEST(ShowAnimation, EveryFadeInFrameShowsThePictureAtItsOwnAlpha)
{
    // What each present hands over, read at the moment it is presented: the composed
    // picture with each channel, alpha included, scaled by that frame's alpha.
    Skinned s;
    const uint32_t composed = s.ui.composeBuffer.PixelAt(60, 60);
    EXPECT_PIXEL_NEAR(composed, QUAD_TL);
    Recorder recorder(s.ui);
    s.ui.ShowAnimated(1);
    const std::vector<int> alphas = Then(Then({1}, Steps(0, 10, 25)), {254});
    ASSERT_EQ(recorder.frames.size(), alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i) {
        SCOPED_TRACE(i);
        const uint32_t p = recorder.frames[i].sample;
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(Channel(p, shift), Channel(composed, shift) * alphas[i] / 255, 1) << Hex(p);
    }
}

TEST(ShowAnimation, WithoutAnimationShowsTheLastFrameAtOnce)
{
    Skinned s;
    Recorder recorder(s.ui);
    s.ui.ShowAnimated(0);
    EXPECT_EQ(Alphas(recorder.frames), (std::vector<int>{1, 254}));
    EXPECT_EQ(Sleeps(recorder.frames), (std::vector<int>{-1, -1}));
    EXPECT_TRUE(IsWindowVisible(s.window.hwnd));
    EXPECT_FALSE(GetWindowLongA(s.window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(ShowAnimation, LayeredWindowFadesInTowardItsOwnAlphaAndStaysLayered)
{
    Skinned s(200);
    Recorder recorder(s.ui);
    s.ui.ShowAnimated(1);
    const std::vector<Frame>& f = recorder.frames;
    ASSERT_EQ(f.size(), 28u);
    // Its own buffer first gets the composed picture at alpha 1 and is presented.
    ASSERT_EQ(f[0].blends.size(), 1u);
    EXPECT_EQ(f[0].blends[0].target, s.Record().layeredDc);
    EXPECT_EQ(f[0].presented, s.Record().layeredDc);
    EXPECT_EQ(f[0].inputLock, 0);
    EXPECT_EQ(Alphas(f), Then(Then({1, 1}, Steps(0, 8, 25)), {254}));
    EXPECT_EQ(Sleeps(f), Then(Then({-1, -1}, Repeat(8, 25)), {-1}));
    EXPECT_TRUE(GetWindowLongA(s.window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(s.Record().alpha, 200);
    EXPECT_EQ(s.ui.inputLock, 0);
}

// ---- Close --------------------------------------------------------------------------

struct BlendRect {
    int x, y, width, height, alpha;
    bool operator==(const BlendRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height && alpha == o.alpha;
    }
};
std::ostream& operator<<(std::ostream& out, const BlendRect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << " @" << r.alpha << ")";
}

std::vector<BlendRect> Rects(const Frame& frame)
{
    std::vector<BlendRect> rects;
    for (const AnimationBlend& b : frame.blends)
        rects.push_back({b.x, b.y, b.width, b.height, b.alpha});
    return rects;
}

// The alpha each strip (column or row, 0-based from the left or top) of a wipe frame got;
// -1 where no blend reached it, -2 where more than one did.
std::vector<int> StripAlphas(const Frame& frame, bool columns, int count, int w, int h)
{
    std::vector<int> alphas(size_t(count), -1);
    for (const AnimationBlend& b : frame.blends) {
        // Every strip is copied in place across the whole window.
        EXPECT_EQ(b.sourceX, b.x);
        EXPECT_EQ(b.sourceY, b.y);
        EXPECT_EQ(b.sourceWidth, b.width);
        EXPECT_EQ(b.sourceHeight, b.height);
        if (columns)
            EXPECT_TRUE(b.y == 0 && b.height == h);
        else
            EXPECT_TRUE(b.x == 0 && b.width == w);
        const int from = columns ? b.x : b.y, length = columns ? b.width : b.height;
        for (int k = from; k < from + length; ++k)
            if (k >= 0 && k < count)
                alphas[size_t(k)] = alphas[size_t(k)] == -1 ? b.alpha : -2;
    }
    return alphas;
}

// What a wipe frame must show, strip by strip: n = side - offset strips counted from the
// edge that stays, the j-th at alpha when j < n - 100, else alpha / 100 x (n - j) truncated,
// counted exactly.
std::vector<int> ExpectedStrips(int type, int side, int alpha, int offset)
{
    std::vector<int> alphas(size_t(side), -1);
    const int n = side - offset, edge = n - 100;
    for (int j = 1; j <= n; ++j) {
        const int a = j < edge ? alpha : alpha * (n - j) / 100;
        const bool fromFarEdge = type == CLOSE_ANIM_WIPE_RIGHT || type == CLOSE_ANIM_WIPE_DOWN;
        alphas[size_t(fromFarEdge ? side - j : j - 1)] = a;
    }
    return alphas;
}

TEST(CloseAnimation, EveryTypePlaysItsFramesOnAnOrdinaryWindow)
{
    struct Case {
        int type;
        int playsAs;
    };
    const Case cases[] = {{CLOSE_ANIM_FADE, 1},      {CLOSE_ANIM_ZOOM, 2},      {CLOSE_ANIM_WIPE_RIGHT, 3},
                          {CLOSE_ANIM_WIPE_LEFT, 4}, {CLOSE_ANIM_WIPE_DOWN, 5}, {CLOSE_ANIM_WIPE_UP, 6},
                          {7, CLOSE_ANIM_WIPE_UP},   {-1, CLOSE_ANIM_WIPE_UP}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Skinned s;
        ShowWindow(s.window.hwnd, SW_SHOWNOACTIVATE);
        const HDC compose = s.Record().composeDc;
        ASSERT_EQ(s.Record().layeredDc, nullptr);
        Recorder recorder(s.ui, true);
        PlayCloseAnimation(s.ui.windowIndex, c.type);

        std::vector<Frame> f = recorder.frames;
        const int frameCount = c.playsAs == CLOSE_ANIM_ZOOM ? 20 : 25;
        ASSERT_EQ(f.size(), size_t(frameCount + 1));
        // The window became layered for good: its picture without the frame margin went
        // into its new layered buffer before the first frame.
        const HDC layered = s.Record().layeredDc;
        ASSERT_NE(layered, nullptr);
        ASSERT_GE(f[0].blends.size(), 2u);
        const AnimationBlend copy = f[0].blends[0];
        EXPECT_EQ(copy.target, layered);
        EXPECT_EQ(copy.source, compose);
        EXPECT_EQ(Rects(Frame{{copy}}), (std::vector<BlendRect>{{5, 5, W - 10, H - 10, 255}}));
        EXPECT_EQ(copy.sourceX, 5);
        EXPECT_EQ(copy.sourceWidth, W - 10);
        f[0].blends.erase(f[0].blends.begin());

        for (int i = 1; i <= frameCount; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Frame& frame = f[size_t(i - 1)];
            EXPECT_EQ(frame.inputLock, 1);
            EXPECT_TRUE(frame.exStyle & WS_EX_LAYERED);
            EXPECT_TRUE(frame.premultiplied) << "a pixel carries more colour than its alpha";
            for (const AnimationBlend& b : frame.blends) {
                EXPECT_EQ(b.source, layered);
                EXPECT_EQ(b.target, frame.presented);
            }
            const int alpha = 255 - 10 * (i - 1);
            if (c.playsAs == CLOSE_ANIM_FADE) {
                EXPECT_EQ(Rects(frame), (std::vector<BlendRect>{{0, 0, W, H, alpha}}));
                EXPECT_EQ(frame.sleep, 8);
            } else if (c.playsAs == CLOSE_ANIM_ZOOM) {
                // Frames 1-3 swell by 1.5 pixels a frame (truncated), then the picture
                // shrinks a pixel a side per frame from 4 pixels outside the window.
                const int grow[] = {0, 1, 3, 4};
                const int x = i <= 3 ? -int(1.5 * i / 2) : i - 8;
                const int dw = i <= 3 ? grow[i] : 16 - 2 * i;
                EXPECT_EQ(Rects(frame), (std::vector<BlendRect>{{x, x, W + dw, H + dw, 255 - 12 * (i - 1)}}));
                EXPECT_EQ(frame.sleep, i <= 14 ? 15 - i : 1);
                EXPECT_EQ(frame.blends[0].sourceWidth, W);
                EXPECT_EQ(frame.blends[0].sourceHeight, H);
            } else {
                const bool columns = c.playsAs == CLOSE_ANIM_WIPE_RIGHT || c.playsAs == CLOSE_ANIM_WIPE_LEFT;
                const int side = columns ? W : H, strip = side / 25;
                EXPECT_EQ(StripAlphas(frame, columns, side, W, H),
                          ExpectedStrips(c.playsAs, side, alpha, strip * (i - 1)));
                EXPECT_EQ(frame.sleep, 8);
            }
        }
        if (c.playsAs == CLOSE_ANIM_ZOOM) {
            int total = 0;
            for (int i = 0; i < frameCount; ++i)
                total += f[size_t(i)].sleep;
            EXPECT_EQ(total, 111);
        }
        // The last frame is the cleared buffer: fully transparent.
        const Frame& last = f.back();
        EXPECT_TRUE(last.blends.empty());
        EXPECT_EQ(last.sleep, -1);
        EXPECT_EQ(last.sample, 0u);
        EXPECT_TRUE(last.premultiplied);

        EXPECT_TRUE(IsWindow(s.window.hwnd));
        EXPECT_TRUE(GetWindowLongA(s.window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
        EXPECT_EQ(s.Record().alpha, 255);
        EXPECT_EQ(s.ui.inputLock, 0);
        // The layered picture is the composed one inside the margin, transparent outside.
        EXPECT_EQ(s.ui.layeredBuffer.PixelAt(60, 60), s.ui.composeBuffer.PixelAt(60, 60));
        EXPECT_EQ(s.ui.layeredBuffer.PixelAt(2, 200), 0u);
        EXPECT_EQ(s.ui.layeredBuffer.PixelAt(W - 3, 200), 0u);
    }
}

TEST(CloseAnimation, FramesShowThePictureAtTheirAlphaOverTransparency)
{
    Skinned s;
    ShowWindow(s.window.hwnd, SW_SHOWNOACTIVATE);
    const uint32_t composed = s.ui.composeBuffer.PixelAt(60, 60);
    EXPECT_PIXEL_NEAR(composed, QUAD_TL);
    Recorder recorder(s.ui);
    PlayCloseAnimation(s.ui.windowIndex, CLOSE_ANIM_FADE);
    ASSERT_EQ(recorder.frames.size(), 26u);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        const int alpha = 255 - 10 * (i - 1);
        const uint32_t p = recorder.frames[size_t(i - 1)].sample;
        // Each channel, alpha included, is the picture's scaled by the frame's alpha.
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(Channel(p, shift), Channel(composed, shift) * alpha / 255, 2) << Hex(p);
    }
}

TEST(CloseAnimation, LayeredWindowFadesFromItsOwnAlpha)
{
    Skinned s(200);
    ShowWindow(s.window.hwnd, SW_SHOWNOACTIVATE);
    const HDC layered = s.Record().layeredDc;
    Recorder recorder(s.ui, true);
    PlayCloseAnimation(s.ui.windowIndex, CLOSE_ANIM_FADE);
    ASSERT_EQ(recorder.frames.size(), 26u);
    EXPECT_EQ(recorder.frames[0].blends[0].source, layered) << "no new layered buffer for a layered window";
    EXPECT_EQ(Alphas(recorder.frames), Steps(200, -8, 25));
    EXPECT_EQ(s.Record().layeredDc, layered);
    EXPECT_EQ(s.Record().alpha, 200);
    for (const Frame& frame : recorder.frames)
        EXPECT_TRUE(frame.premultiplied);
}

TEST(CloseAnimation, TheWipeUpOfTheFormatsExample)
{
    // A window 400 pixels high: strip 16; frame i shows rows 0 .. 400 - 16 (i - 1) - 1,
    // the lowest 100 of them softened, at alpha 255 - 10 (i - 1).
    Skinned s;
    ShowWindow(s.window.hwnd, SW_SHOWNOACTIVATE);
    Recorder recorder(s.ui);
    PlayCloseAnimation(s.ui.windowIndex, CLOSE_ANIM_WIPE_UP);
    for (int i : {1, 2, 13, 25}) {
        SCOPED_TRACE(i);
        Frame frame = recorder.frames[size_t(i - 1)];
        if (i == 1)
            frame.blends.erase(frame.blends.begin());
        const std::vector<int> rows = StripAlphas(frame, false, H, W, H);
        const int visible = 400 - 16 * (i - 1), alpha = 255 - 10 * (i - 1);
        EXPECT_EQ(rows[size_t(visible - 1)], 0) << "the moving edge";
        if (visible > 101) {
            EXPECT_EQ(rows[0], alpha);
            EXPECT_EQ(rows[size_t(visible - 101)], alpha);
            EXPECT_EQ(rows[size_t(visible - 51)], alpha * 50 / 100);
        } else {
            // Fewer rows than the soft edge is long: even the top row is softened.
            EXPECT_EQ(rows[0], alpha * (visible - 1) / 100);
        }
        if (visible < H) {
            EXPECT_EQ(rows[size_t(visible)], -1) << "rows below the edge are not drawn";
        }
    }
}

TEST(CloseAnimation, WindowProcedurePlaysItOnCloseAndTheWindowGoes)
{
    for (int type : {CLOSE_ANIM_NONE, CLOSE_ANIM_WIPE_UP}) {
        SCOPED_TRACE(type);
        Skinned s;
        ShowWindow(s.window.hwnd, SW_SHOWNOACTIVATE);
        s.ui.SetCloseAnimation(type);
        Recorder recorder(s.ui);
        SendMessageA(s.window.hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(recorder.frames.size(), type == CLOSE_ANIM_NONE ? 0u : 26u);
        EXPECT_FALSE(IsWindow(s.window.hwnd));
        EXPECT_FALSE(s.ui.IsSkinned());
    }
}

TEST(CloseAnimation, DrawWipeFrameOfASmallWindowIsAllSoftEdge)
{
    // Fewer than 100 visible strips: every one lies in the soft edge.
    Skinned s(255, 120, 80);
    BackBuffer scratch;
    scratch.Create(nullptr, 120, 80);
    Recorder recorder(s.ui);
    DrawWipeFrame(s.ui.windowIndex, scratch.Dc(), 120, 80, 200, 10, CLOSE_ANIM_WIPE_LEFT);
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(StripAlphas(recorder.frames[0], true, 120, 120, 80), ExpectedStrips(CLOSE_ANIM_WIPE_LEFT, 120, 200, 10));
    EXPECT_EQ(recorder.frames[0].presented, scratch.Dc());
}

TEST(CloseAnimation, StripsBlendAsTheSystemsAlphaBlendDoes)
{
    // A translucent gradient as the window's picture and a translucent target, so both
    // terms of the blend count; the system's own AlphaBlend of the same rectangles gives
    // the expected pixels.
    Skinned s(255);
    WindowRecord& record = s.Record();
    FillLinearGradient(record.layeredGraphics, MakeRectF(0, 0, W, H), 0xF0FF8020, 0x4010A0FF);
    s.ui.layeredBuffer.Flush();
    BackBuffer drawn, expected;
    drawn.Create(nullptr, W, H);
    expected.Create(nullptr, W, H);
    drawn.Clear(0x80336699);
    expected.Clear(0x80336699);
    Recorder recorder(s.ui);
    ComposeWipeFrame(s.ui.windowIndex, drawn.Dc(), W, H, 137, 40, CLOSE_ANIM_WIPE_DOWN);
    const std::vector<AnimationBlend> blends = recorder.Pending();
    ASSERT_GT(blends.size(), 50u);
    for (const AnimationBlend& b : blends) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(b.alpha), 0};
        AlphaBlend(expected.Dc(), b.x, b.y, b.width, b.height, record.layeredDc, b.sourceX, b.sourceY, b.sourceWidth,
                   b.sourceHeight, blend);
    }
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; x += 7)
            for (int shift : {24, 16, 8, 0})
                differing += std::abs(Channel(drawn.PixelAt(x, y), shift) - Channel(expected.PixelAt(x, y), shift)) > 1;
    EXPECT_EQ(differing, 0);
    EXPECT_NE(drawn.PixelAt(250, 300), 0x80336699u);
}

TEST(ShowAnimation, FadeFramesAreThePictureAtTheirAlphaOverTransparencyWhateverTheScratchHeld)
{
    // A translucent gradient as the picture and a scratch buffer full of another colour:
    // each frame is the cleared buffer with the picture blended over it, as the system's
    // AlphaBlend makes it, for every pixel; the widths include one that is not a multiple
    // of four pixels.
    struct Case {
        int width, height, alpha;
    };
    const Case cases[] = {{W, H, 0},   {W, H, 1},   {W, H, 10},   {W, H, 137},
                          {W, H, 240}, {W, H, 254}, {499, 3, 77}, {3, 5, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.alpha);
        BackBuffer picture, scratch, expected;
        picture.Create(nullptr, c.width, c.height);
        FillLinearGradient(picture.Graphics(), MakeRectF(0, 0, c.width, c.height), 0xF0FF8020, 0x4010A0FF);
        picture.Flush();
        scratch.Create(nullptr, c.width, c.height);
        scratch.Clear(0xFF123456);
        expected.Create(nullptr, c.width, c.height);
        expected.Clear(0x00FFFFFF);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(c.alpha), 0};
        AlphaBlend(expected.Dc(), 0, 0, c.width, c.height, picture.Dc(), 0, 0, c.width, c.height, blend);
        ComposeFadeFrame(scratch, picture.Dc(), c.width, c.height, c.alpha);
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int shift : {24, 16, 8, 0})
                    differing +=
                        std::abs(Channel(scratch.PixelAt(x, y), shift) - Channel(expected.PixelAt(x, y), shift)) > 1;
        EXPECT_EQ(differing, 0);
        if (c.alpha == 0) {
            EXPECT_EQ(scratch.PixelAt(c.width - 1, c.height - 1), 0u);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
