// The program's way through the runtime: start, entry, the exit routine run exactly once,
// and the ways out.
#include <windows.h>
#include <commctrl.h>

#include "platform/exception_barrier.h"
#include "platform/http_fetch.h"
#include "platform/process_startup.h"
#include "platform/runtime_state.h"

namespace runtime {

void RunExitRoutineOnce()
{
    RuntimeState& state = State();
    if (state.exitRan)
        return;
    state.exitRan = true;
    // Before the routine frees what their answers would touch; and a worker thread that
    // the process end cuts off while it is still starting takes Wine down with it.
    EndBackgroundFetches();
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
    if (ms <= 0)
        return;
    // The system's sleep wakes late by part of a scheduling tick (under Wine about half a
    // millisecond on 8 ms, a frame of an animation): it sleeps one millisecond less and
    // the rest is waited out against the clock, so a delay lasts what it asks for.
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const LONGLONG end = start.QuadPart + frequency.QuadPart * ms / 1000;
    if (ms > 1)
        Sleep(static_cast<DWORD>(ms - 1));
    for (QueryPerformanceCounter(&now); now.QuadPart < end; QueryPerformanceCounter(&now))
        Sleep(0);
}
