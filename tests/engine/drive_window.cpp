// A skinned window for driving by real input: two push buttons on a plain skin, placed at
// a known spot of the screen. Every callback and every move or resize is written to
// standard output, one line each, for the script that drives it.
//   drive_window.exe [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "engine/drawing.h"
#include "engine/engine_startup.h"
#include "engine/push_button.h"
#include "engine/ui_window.h"
#include "tests/support/encode_picture.h"
#include "tests/support/test_window.h"

namespace {

UiWindow window;
UiButton first, second;

// The format may use fewer than two numbers, since printf ignores extra arguments. Each line is
// flushed because output to a pipe is buffered, and the script would otherwise get it late.
void Say(const char* format, int a = 0, int b = 0)
{
    printf(format, a, b);
    printf("\n");
    fflush(stdout);
}

// Destroying the window is what ends the message loop, whether the timer or the user closes it.
LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

ByteSet PlainPng(int width, int height, uint32_t argb)
{
    return test_support::EncodePicture(width, height, [=](int, int) { return argb; });
}

void CALLBACK EndRun(HWND hwnd, UINT, UINT_PTR, DWORD)
{
    DestroyWindow(hwnd);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which makes the run end almost at once.
    const int seconds = argc > 1 ? atoi(argv[1]) : 30;
    CreateWindowRegistry();
    InitUiEngine();
    test_support::RegisterAnsiClass("KestowDriveWindow", Proc);
    // The popup style has no frame, so with the window at 100, 100 the first button begins at
    // screen position 140, 160. The window stays hidden until its skin, buttons and callbacks are
    // in place.
    HWND hwnd = CreateWindowExA(0, "KestowDriveWindow", "Kestow drive", WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 100,
                                100, 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    window.Create(hwnd, PlainPng(400, 300, 0xFF4A6FA5), std::nullopt, std::nullopt, -1, 0, FRAME_ROUND_DEFAULT);
    window.ElementFade(0);
    first.Create(hwnd, "&Go", 40, 60, 100, 50, 0, PlainPng(16, 16, 0xFFFFC000), 0, 0xFFFFFFFF);
    second.Create(hwnd, "Back", 160, 60, 100, 50);
    auto say = [](const char* what) { return [what](HWND, int id, UiElement*, int kind) { Say(what, id, kind); }; };
    window.SetMouseEnterEvent(say("enter %d %d"));
    window.SetMouseLeaveEvent(say("leave %d %d"));
    window.SetClickEvent(say("click %d %d"));
    window.SetSizeEvent([](HWND, int w, int h) { Say("size %d %d", w, h); });
    window.SetMessageHook([](HWND h, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        // The low four bits of a system command are used by Windows, so they are printed apart:
        // 0xF012 prints as 61456 and 2.
        if (msg == WM_SYSCOMMAND)
            Say("command %d %d", int(wParam & 0xFFF0), int(wParam & 0xF));
        if (msg == WM_EXITSIZEMOVE || msg == WM_ENTERSIZEMOVE) {
            RECT r;
            GetWindowRect(h, &r);
            Say(msg == WM_EXITSIZEMOVE ? "placed %d %d" : "moving %d %d", r.left, r.top);
        }
        return -1;
    });
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetTimer(hwnd, 1, DWORD(seconds) * 1000, &EndRun);
    // Printed once the window is shown and the timer runs, so the script can take it as its signal
    // to begin.
    Say("ready %d %d", first.Id(), second.Id());
    MSG msg;
    // Comparing with 0 ends the loop on WM_QUIT and also on the -1 that reports an error.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Say("closed");
    return 0;
}
