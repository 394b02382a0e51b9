// What the idle work costs the user: the median time from a mouse move entering the
// input queue to the main frame's window procedure handling it, over 1,000 moves spaced
// as a mouse sends them (every 8 ms, so an idle period follows each), with the idle work
// (registration and cache clean-up) running and with it switched off.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/idle_work.h"
#include "app/program.h"
#include "forms/form_ids.h"
#include "platform/files.h"
#include "platform/form_runtime.h"

namespace {

constexpr int MOVES_PER_SETTING = 1000;
constexpr int MOVES_PER_BLOCK = 100;
constexpr DWORD MOVE_SPACING_MS = 8;
constexpr UINT WM_BENCH_IDLE_WORK = WM_APP + 0x51;  // wParam: 1 on, 0 off

HWND mainFrame = nullptr;
WNDPROC mainFrameProc = nullptr;
volatile LONG arrivals = 0;
LARGE_INTEGER arrivedAt;

LRESULT CALLBACK TimingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE) {
        QueryPerformanceCounter(&arrivedAt);
        InterlockedIncrement(&arrivals);
    } else if (message == WM_BENCH_IDLE_WORK) {
        if (wParam) {
            RegisterEventHandler("MainFrameForm_Window_Idle", MakeEventHandler(&MainFrameForm_Window_Idle));
            RegisterEventHandler("BrowserForm_Window_Idle", MakeEventHandler(&BrowserForm_Window_Idle));
        } else {
            RegisterEventHandler("MainFrameForm_Window_Idle", [](const EventArgs&) -> EventResult { return {}; });
            RegisterEventHandler("BrowserForm_Window_Idle", [](const EventArgs&) -> EventResult { return {}; });
        }
        return 0;
    }
    return CallWindowProcA(mainFrameProc, hwnd, message, wParam, lParam);
}

// Two points where the main frame itself is the window under the mouse.
bool FindMainFramePoints(POINT points[2])
{
    RECT r;
    GetWindowRect(mainFrame, &r);
    int found = 0;
    for (int y = r.top + 2; y < r.bottom - 2 && found < 2; y += 7)
        for (int x = r.left + 2; x < r.right - 2 && found < 2; x += 7) {
            POINT p = {x, y};
            if (WindowFromPoint(p) != mainFrame)
                continue;
            POINT q = {x + 3, y};
            if (WindowFromPoint(q) != mainFrame)
                continue;
            points[0] = p;
            points[1] = q;
            found = 2;
        }
    return found == 2;
}

struct Measurement {
    POINT points[2];
    std::vector<double> on, off;
    DWORD mainThread = 0;
    int lost = 0;
};

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)(to.QuadPart - from.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

void MoveTo(POINT p)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)((p.x * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    input.mi.dy = (LONG)((p.y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

DWORD WINAPI SendMoves(void* parameter)
{
    auto& m = *static_cast<Measurement*>(parameter);
    int sent = 0;
    for (int block = 0; block < 2 * MOVES_PER_SETTING / MOVES_PER_BLOCK; ++block) {
        bool on = block % 2 == 0;
        PostMessageA(mainFrame, WM_BENCH_IDLE_WORK, on ? 1 : 0, 0);
        Sleep(50);
        for (int i = 0; i < MOVES_PER_BLOCK; ++i, ++sent) {
            Sleep(MOVE_SPACING_MS);
            LONG before = arrivals;
            LARGE_INTEGER postedAt;
            QueryPerformanceCounter(&postedAt);
            MoveTo(m.points[sent % 2]);
            DWORD start = GetTickCount();
            while (arrivals == before && GetTickCount() - start < 500)
                SwitchToThread();
            if (arrivals == before) {
                ++m.lost;
                continue;
            }
            (on ? m.on : m.off).push_back(Milliseconds(postedAt, arrivedAt));
        }
    }
    PostThreadMessageA(m.mainThread, WM_QUIT, 0, 0);
    return 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    RegisterProgramHandlers();
    // The real start-up (skin, toolbar, the browsing forms glued to the frame) where the
    // program folder is laid out beside the benchmark; otherwise the frame and the forms
    // it owns without the skin.
    if (GetFileAttributesA((ProgramDirectory() + "\\Resource\\skin.png").c_str()) == INVALID_FILE_ATTRIBUTES) {
        RegisterEventHandler("MainFrameForm_Window_Created", [](const EventArgs&) -> EventResult {
            LoadForm(AddressBarPopup, MainFrameForm, false);
            LoadForm(StatusTextPopup, MainFrameForm, false);
            LoadForm(BrowserForm, MainFrameForm, false);
            return {};
        });
    }
    StartFormRuntime();
    // As the program's own entry does before its start form.
    CreateGlobals();
    SetExitRoutine(&DestroyGlobals);
    StartRoutine();
    LoadStartForm(MainFrameForm);
    mainFrame = UnitWindowHandle(MainFrameForm);
    // The mouse is to reach the main frame itself: the forms it owns, which sit on it,
    // are moved out of the way (they stay loaded, and their idle events run).
    for (UnitRef form : {AddressBarPopup, StatusTextPopup, BrowserForm})
        SetWindowPos(UnitWindowHandle(form), nullptr, 3000, 3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MSG msg;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 500;)
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);

    Measurement m;
    m.mainThread = GetCurrentThreadId();
    if (!mainFrame || !FindMainFramePoints(m.points)) {
        std::fprintf(stderr, "no point of the main frame is free for the mouse\n");
        return 1;
    }
    mainFrameProc = (WNDPROC)SetWindowLongPtrA(mainFrame, GWLP_WNDPROC, (LONG_PTR)&TimingProc);
    HANDLE sender = CreateThread(nullptr, 0, &SendMoves, &m, 0, nullptr);
    RunMessageLoop();
    WaitForSingleObject(sender, INFINITE);
    CloseHandle(sender);

    double on = Median(m.on), off = Median(m.off);
    std::printf("input_lag_idle_on_ms: %.4f\n", on);
    std::printf("input_lag_idle_off_ms: %.4f\n", off);
    std::printf("input_lag_idle_ratio: %.3f\n", off > 0 ? on / off : 0.0);
    if (m.lost)
        std::fprintf(stderr, "%d moves did not arrive\n", m.lost);
    return 0;
}
