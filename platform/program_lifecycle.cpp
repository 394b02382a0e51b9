// The program's way through the runtime: start, entry, the exit routine run exactly once,
// and the ways out.
#include <windows.h>
#include <commctrl.h>

#include "platform/exception_barrier.h"
#include "platform/process_startup.h"
#include "platform/runtime_state.h"

namespace runtime {

void RunExitRoutineOnce()
{
    RuntimeState& state = State();
    if (state.exitRan)
        return;
    state.exitRan = true;
    if (state.exitRoutine)
        CallBehindBarrier(state.exitRoutine, [] { return Text("程序的退出例程"); });
}

}  // namespace runtime

using namespace runtime;

void StartFormRuntime()
{
    RuntimeState& state = State();
    if (state.started)
        return;
    state.started = true;

    StartOle();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    StartGdiplus();

    LoadFormsBlock();
}

int RunProgram(int (*programEntry)())
{
    StartFormRuntime();
    int result = programEntry ? CallBehindBarrier(programEntry, [] { return Text("程序入口"); }) : 0;
    runtime::RunExitRoutineOnce();
    return result;
}

void SetExitRoutine(void (*routine)())
{
    State().exitRoutine = routine;
}

void EndProgram(int exitCode)
{
    runtime::RunExitRoutineOnce();
    ExitProcess(static_cast<UINT>(exitCode));
}

void Delay(int ms)
{
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}
