/*
 * Reports a message in a box or on standard error, then runs the exit routine and ends the
 * process.
 */
#include "platform/fatal_error.h"

#include <windows.h>

#include "platform/form_internal.h"

void FatalRuntimeError(const Text& message)
{
    // An exit routine that fails fatally itself must not come back here for ever.
    static bool ending = false;
    if (ending)
        ExitProcess(1);
    ending = true;

    char flag[8] = {};
    // An empty value also returns 0; the last error, cleared here, tells it from a missing
    // variable.
    SetLastError(0);
    if (GetEnvironmentVariableA("KESTOW_FATAL_TO_STDERR", flag, sizeof(flag)) > 0 ||
        GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
        HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        Text line = message + "\r\n";
        DWORD written = 0;
        if (error && error != INVALID_HANDLE_VALUE)
            WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else {
        MessageBoxA(nullptr, message.c_str(), "运行时错误", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    // Comes after the report, so the message is out before the routine runs.
    runtime::RunExitRoutineOnce();
    ExitProcess(1);
}
