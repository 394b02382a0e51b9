// A small element class for the tests: it records every message it receives and, like
// the engine's own classes, paints a solid colour through the element sequence and fades
// it in on its timer.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "engine/drawing.h"
#include "engine/element.h"
#include "engine/repaint.h"
#include "engine/window_registry.h"

// One entry per OnMessage call; elementIndex is the position at that moment, which later removals
// can shift.
struct ProbeMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    int present;
    int elementIndex;
};

class ProbeElement : public UiElement {
public:
    explicit ProbeElement(Argb colour = 0xFF808080) : colour(colour) {}

    // Paints only when visible and registered: on a window that is not skinned Register leaves the
    // id 0, so nothing is drawn and 0 comes back.
    int Create(HWND host, int x, int y, int width, int height, int visible = 1, int kind = 50, int focusable = 1)
    {
        Register(host, MakeRectF(x, y, width, height), kind, visible, focusable);
        if (visible && Id() != 0)
            Redraw();
        return Id();
    }

    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                  int present) override
    {
        // Logged before the hook and the painting, so the log keeps the order in which messages
        // arrived.
        log.push_back(ProbeMessage{msg, wParam, lParam, present, elementIndex});
        if (onMessage)
            onMessage(msg);
        if (msg == WM_PAINT) {
            PaintInPlace(windowIndex, elementIndex, present, fadeAlpha, startAlpha, [&](GpGraphics* graphics, RectF r) {
                FillRectF(graphics, MakeRectF(r.x, r.y, r.width + 1, r.height + 1), colour);
            });
        } else if (msg == WM_TIMER) {
            ++ticks;
            // Noted before StepFade changes fadeAlpha; the sum is not capped here.
            if (fadeAlpha < 255)
                presentedAlphas.push_back(fadeAlpha + FADE_ALPHA_STEP);
            StepFade(hwnd, wParam, windowIndex, fadeAlpha);
        }
        // A marker value: DispatchElementMessage passes it on, so a test can tell a delivered
        // message from the 0 of one held back.
        return 7;
    }

    int Count(UINT msg) const
    {
        int n = 0;
        for (const ProbeMessage& m : log)
            n += m.msg == msg;
        return n;
    }

    Argb colour;
    int startAlpha = 51;
    int fadeAlpha = 0;
    // Counts each WM_TIMER, also those after the fade has reached 255.
    int ticks = 0;
    std::vector<int> presentedAlphas;
    std::vector<ProbeMessage> log;
    std::function<void(UINT)> onMessage;
};
