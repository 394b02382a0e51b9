// The show and close animations of a skinned window. Both run synchronously on the UI
// thread: frame after frame a picture of the window is blended with a constant alpha into
// a scratch buffer cleared to transparent, handed to UpdateLayeredWindow, and followed by
// a short sleep that pumps no messages. The window's inputLock is held meanwhile, so no
// repaint overwrites a frame. (PlayCloseAnimation is declared beside the window procedure
// that plays it, in ui_window.h.)
#pragma once

#include <windows.h>

#include <functional>

#include "engine/back_buffer.h"

constexpr int ANIMATION_FRAMES = 25;
constexpr int ANIMATION_FRAME_SLEEP_MS = 8;
constexpr int ZOOM_FRAMES = 20;
constexpr int WIPE_SOFT_EDGE = 100;  // strips over which a wipe's moving edge fades out
constexpr int FADE_IN_LAST_ALPHA = 254;

// The fade-in proper: the window is shown almost invisible, then (animate 1) raised in 25
// frames from alpha 0 in steps of a 25th of its target alpha, and always ends with one
// frame at alpha 254.
void FadeInWindow(int windowIndex, int animate);
// One wipe frame: the strips of the window's layered picture still visible (side minus
// offset, counted from the edge that stays) copied into dc at alpha, the last 100 of them
// falling linearly to 0 at the moving edge, then presented. Types 3 and 4 move a column
// edge (right, left), 5 a row edge down, any other the bottom edge up.
void DrawWipeFrame(int windowIndex, HDC dc, int w, int h, int alpha, int offset, int type);
// One frame of the fade: scratch cleared to transparent, source (0, 0, w, h) blended onto
// it with the constant alpha, presented on hwnd.
void DrawFadeFrame(HWND hwnd, BackBuffer& scratch, HDC source, int w, int h, int alpha);
// The same two frames drawn into their buffer without the present.
void ComposeWipeFrame(int windowIndex, HDC dc, int w, int h, int alpha, int offset, int type);
void ComposeFadeFrame(BackBuffer& scratch, HDC source, int w, int h, int alpha);

// What the animations do, frame by frame, for those who watch them (tests): each blend
// after it is made, each present after it is made, and each sleep, which the watcher may
// take over (delay set: it is called instead of the runtime's sleep).
struct AnimationBlend {
    HDC target;
    int x, y, width, height;
    HDC source;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    int alpha;
};
struct AnimationWatch {
    std::function<void(const AnimationBlend&)> blended;
    std::function<void(HWND hwnd, HDC source, int width, int height)> presented;
    std::function<void(int ms)> delay;
};
AnimationWatch& AnimationWatcher();
