// Start-up as a user sees it, measured from outside the process: from CreateProcess to
// the main frame's first presented frame, beside a bare 784 x 566 window started the same
// way (this program run again with --bare-window).
//
//   startup_first_frame_ms          the main frame is on the screen (the fade-in's first frame)
//   startup_shown_ms                the fade-in has ended and the frame is an ordinary window
//   startup_ready_ms                the program first waits for input (WaitForInputIdle):
//                                   its toolbar is made and its message loop runs
//   startup_bare_window_ms          a bare window of the same size is on the screen
//   startup_first_frame_over_bare   first frame / bare window, from the same runs
//   startup_over_bare_window        (shown - the fade-in's own 25 x 8 ms) / bare
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int RUNS = 5;
constexpr double FADE_IN_OWN_MS = 25 * 8;
constexpr int FRAME_WIDTH = 784, FRAME_HEIGHT = 566;

LRESULT CALLBACK BareWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int RunBareWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = BareWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KestowBareWindow";
    RegisterClassA(&wc);
    int x = (GetSystemMetrics(SM_CXSCREEN) - FRAME_WIDTH) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - FRAME_HEIGHT) / 2;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "bare", WS_POPUP, x, y, FRAME_WIDTH, FRAME_HEIGHT, nullptr,
                                nullptr, wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

struct Watch {
    DWORD processId = 0;
    HWND frame = nullptr;
};

BOOL CALLBACK FindFrame(HWND hwnd, LPARAM lParam)
{
    auto* watch = reinterpret_cast<Watch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    RECT r{};
    if (pid == watch->processId && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &r) &&
        r.right - r.left == FRAME_WIDTH && r.bottom - r.top == FRAME_HEIGHT) {
        watch->frame = hwnd;
        return FALSE;
    }
    return TRUE;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Times {
    double visible = -1, shown = -1, ready = -1;
};

// Starts commandLine and polls for its 784 x 566 window: visible, then no longer layered
// (the fade-in makes an ordinary window layered for its frames). The process is ended
// afterwards by closing the window.
Times MeasureStart(const std::string& commandLine, const std::string& directory)
{
    Times times;
    STARTUPINFOA si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    std::string line = commandLine;
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &si, &pi))
        return times;
    Watch watch{pi.dwProcessId, nullptr};
    for (;;) {
        QueryPerformanceCounter(&now);
        double elapsed = Milliseconds(start, now);
        if (elapsed > 20000 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            break;
        if (!watch.frame)
            EnumWindows(&FindFrame, reinterpret_cast<LPARAM>(&watch));
        if (watch.frame && times.visible < 0)
            times.visible = elapsed;
        if (watch.frame && times.shown < 0 && (GetWindowLongA(watch.frame, GWL_EXSTYLE) & WS_EX_LAYERED) == 0)
            times.shown = elapsed;
        if (watch.frame && times.ready < 0 && WaitForInputIdle(pi.hProcess, 0) == 0)
            times.ready = elapsed;
        if (times.shown >= 0 && times.ready >= 0)
            break;
        Sleep(1);
    }
    if (watch.frame)
        PostMessageA(watch.frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_TIMEOUT)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

std::string WindowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path.size() > 1 && path[0] == '\\' ? "Z:" + path : path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--bare-window") == 0)
        return RunBareWindow();

    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string program = WindowsPath(KESTOW_EXE_PATH);
    const std::string programDirectory = program.substr(0, program.find_last_of('\\'));

    // One start of each first: libraries and fonts come from the disk once.
    MeasureStart("\"" + program + "\"", programDirectory);
    MeasureStart("\"" + std::string(self) + "\" --bare-window", "");

    std::vector<double> visible, shown, ready, bare;
    for (int i = 0; i < RUNS; ++i) {
        Times frame = MeasureStart("\"" + program + "\"", programDirectory);
        Times plain = MeasureStart("\"" + std::string(self) + "\" --bare-window", "");
        if (frame.visible >= 0)
            visible.push_back(frame.visible);
        if (frame.shown >= 0)
            shown.push_back(frame.shown);
        if (frame.ready >= 0)
            ready.push_back(frame.ready);
        if (plain.visible >= 0)
            bare.push_back(plain.visible);
    }
    double bareMs = Median(bare), shownMs = Median(shown), firstMs = Median(visible), readyMs = Median(ready);
    std::printf("startup_first_frame_ms: %.1f\n", firstMs);
    std::printf("startup_shown_ms: %.1f\n", shownMs);
    std::printf("startup_ready_ms: %.1f\n", readyMs);
    std::printf("startup_bare_window_ms: %.1f\n", bareMs);
    std::printf("startup_first_frame_over_bare: %.2f\n", bareMs > 0 ? firstMs / bareMs : -1.0);
    std::printf("startup_over_bare_window: %.2f\n", bareMs > 0 ? (shownMs - FADE_IN_OWN_MS) / bareMs : -1.0);
    return 0;
}
