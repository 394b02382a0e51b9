// A small program on the form runtime whose way out is chosen by its first argument. It
// prints one line each time its exit routine runs, so the parent can count them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "forms/form_ids.h"
#include "platform/exception_barrier.h"
#include "platform/fatal_error.h"
#include "platform/form_runtime.h"

namespace {

const char* mode = "";

void ExitRoutine()
{
    std::printf("exit routine ran\n");
    std::fflush(stdout);
    if (std::strcmp(mode, "throw-at-exit") == 0)
        throw std::runtime_error("exit routine failed");
}

// A window procedure of the platform's kind, behind the same barrier as every other.
LRESULT CALLBACK ThrowingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("ThrowingProc", message, [&]() -> LRESULT {
        if (message == WM_APP)
            throw std::runtime_error("window procedure failed");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    });
}

void ThrowInProcedure()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ThrowingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ExitChildThrowing";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    SendMessageA(hwnd, WM_APP, 0, 0);
}

void OkClicked()
{
    std::vector<int> none;
    none.at(3);
}

void Created()
{
    if (std::strcmp(mode, "throw") == 0)
        throw std::out_of_range("index 11 is outside 1..10");
    if (std::strcmp(mode, "throw-in-click") == 0) {
        // The click goes round the loop: button, WM_COMMAND to the form, the handler.
        PostMessageA(UnitWindowHandle(PromptForm_OkButton), BM_CLICK, 0, 0);
        return;
    }
    if (std::strcmp(mode, "throw-in-procedure") == 0)
        ThrowInProcedure();

    if (std::strcmp(mode, "end") == 0 || std::strcmp(mode, "throw-at-exit") == 0)
        EndProgram(7);
    if (std::strcmp(mode, "fatal") == 0)
        FatalRuntimeError("测试用的致命错误");
    if (std::strcmp(mode, "unloaded") == 0)
        ReadUnitProperty(AboutForm_CheckUpdateButton, UnitProperty::Caption);
    // "last-window": the form closes itself once the loop runs.
    PostMessageA(UnitWindowHandle(PromptForm), WM_CLOSE, 0, 0);
}

int Entry()
{
    SetExitRoutine(&ExitRoutine);
    RegisterEventHandlers({NamedHandler{"PromptForm_Window_Created", MakeEventHandler(&Created)},
                           NamedHandler{"PromptForm_OkButton_Clicked", MakeEventHandler(&OkClicked)}});
    LoadStartForm(PromptForm);
    RunMessageLoop();
    std::printf("loop ended\n");
    std::fflush(stdout);
    return 5;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        mode = argv[1];
    return RunProgram(&Entry);
}
