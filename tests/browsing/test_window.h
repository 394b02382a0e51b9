// Small helpers the browsing tests share: a top-level window to parent controls, and a
// bounded message pump.
#pragma once

#include <windows.h>

#include <functional>

namespace browsing_test {

inline LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window that lives as long as the object.
class TestWindow {
public:
    explicit TestWindow(int width = 800, int height = 600)
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = PlainWindowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KestowBrowsingTestWindow";
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            RegisterClassW(&wc);
            registered = true;
        }
        // A popup: Wine waits for a window manager that Xvfb does not have when a
        // captioned window goes away, two seconds each time.
        window = CreateWindowExW(WS_EX_TOOLWINDOW, L"KestowBrowsingTestWindow", L"test", WS_POPUP | WS_CLIPCHILDREN, 20,
                                 20, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    ~TestWindow()
    {
        if (window)
            DestroyWindow(window);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
};

// Dispatches messages for up to ms milliseconds, or until done() says so.
inline bool PumpMessages(DWORD ms, const std::function<bool()>& done = nullptr)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done())
            return true;
        if (GetTickCount() - start >= ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

}  // namespace browsing_test
