// A real top-level window for tests, and a bounded message pump. The engine's tests skin
// an ANSI window of the kind the form runtime makes; the browsing tests parent controls in
// a shown Unicode popup. The window's own procedure records what reached it and can be
// told to answer every message with a fixed value.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace test_support {

// Registers an ANSI window class of the kind the form runtime makes: double clicks, the
// arrow cursor, no background brush.
inline ATOM RegisterAnsiClass(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

struct TestWindowSpec {
    int width = 400;
    int height = 300;
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    const char* title = "Kestow";
    bool unicode = false;  // a plain Unicode window class with a white background
    bool show = false;     // shown without activation
};

class TestWindow {
public:
    // The ANSI window's procedure; ProcW the Unicode one's.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return Answer(hwnd, msg, wParam, lParam, DefWindowProcA);
    }
    static LRESULT CALLBACK ProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return Answer(hwnd, msg, wParam, lParam, DefWindowProcW);
    }

    explicit TestWindow(const TestWindowSpec& spec)
    {
        // A popup: Wine waits for a window manager that Xvfb does not have when a
        // captioned window goes away, two seconds each time.
        if (spec.unicode) {
            static const bool registered = Register(true);
            (void)registered;
            wchar_t title[256] = {};
            MultiByteToWideChar(CP_ACP, 0, spec.title, -1, title, 256);
            hwnd = CreateWindowExW(spec.exStyle, L"KestowTestWindowW", title, spec.style, 20, 20, spec.width,
                                   spec.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        } else {
            static const bool registered = Register(false);
            (void)registered;
            hwnd = CreateWindowExA(spec.exStyle, "KestowTestWindow", spec.title, spec.style, 20, 20, spec.width,
                                   spec.height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (spec.show)
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    ~TestWindow()
    {
        if (hwnd && IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return hwnd; }
    bool Received(UINT msg) const
    {
        for (UINT m : received)
            if (m == msg)
                return true;
        return false;
    }

    HWND hwnd = nullptr;
    std::vector<UINT> received;  // what reached the window's own procedure
    bool answer = false;
    LRESULT answerValue = 0;

private:
    static bool Register(bool unicode)
    {
        if (unicode) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"KestowTestWindowW";
            return RegisterClassW(&wc) != 0;
        }
        return RegisterAnsiClass("KestowTestWindow", Proc) != 0;
    }

    static LRESULT Answer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC defaultProc)
    {
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self)
            self->received.push_back(msg);
        if (msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || msg == WM_DESTROY ||
            msg == WM_NCCREATE || msg == WM_CREATE || msg == WM_CLOSE)
            return defaultProc(hwnd, msg, wParam, lParam);
        // The system's move loop would wait here for a button release that never comes.
        if (msg == WM_NCLBUTTONDOWN)
            return 0;
        if (self && self->answer)
            return self->answerValue;
        return defaultProc(hwnd, msg, wParam, lParam);
    }
};

// Dispatches messages for up to ms milliseconds (0: only what is queued now), or until
// done() says so; true when done() did.
inline bool PumpMessages(DWORD ms = 0, const std::function<bool()>& done = nullptr, DWORD waitMs = 10)
{
    const DWORD start = GetTickCount();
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
        MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    }
}

}  // namespace test_support
