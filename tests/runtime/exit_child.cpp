// A small program on the form runtime whose way out is chosen by its first argument. It
// prints one line each time its exit routine runs, so the parent can count them.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "forms/form_ids.h"
#include "platform/fatal_error.h"
#include "platform/form_runtime.h"

namespace {

const char* mode = "";

void ExitRoutine()
{
    std::printf("exit routine ran\n");
    std::fflush(stdout);
}

void Created()
{
    if (std::strcmp(mode, "end") == 0)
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
    RegisterEventHandlers({NamedHandler{"PromptForm_Window_Created", MakeEventHandler(&Created)}});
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
