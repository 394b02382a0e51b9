// Tests that start the program as a first instance wait until no instance runs: one that
// an earlier test ended may still be on its way out, holding the single-instance mutex,
// and a new one would then hand over to it and end at once.
#pragma once

#include <windows.h>

#include "app/program_globals.h"

inline bool WaitUntilNoInstanceRuns(DWORD timeoutMs = 30000)
{
    for (DWORD start = GetTickCount();; Sleep(20)) {
        HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, SINGLE_INSTANCE_NAME);
        if (!mutex)
            return true;
        CloseHandle(mutex);
        if (GetTickCount() - start > timeoutMs)
            return false;
    }
}

// Ends a process and waits until it is gone: a terminated process still holds its
// handles, the single-instance mutex among them, until the system has taken it down.
inline void EndProcessAndWait(HANDLE process, UINT exitCode = 1)
{
    TerminateProcess(process, exitCode);
    WaitForSingleObject(process, 30000);
}
