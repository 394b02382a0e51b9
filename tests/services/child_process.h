// Runs a child program for a test and collects what it wrote: its standard output and
// error go to files, and the runtime's fatal error is written to standard error instead
// of being shown (KESTOW_FATAL_TO_STDERR).
#pragma once

#include "platform/files.h"
#include "platform/types.h"

#include "services/temp_folder.h"

#include <windows.h>

#include <string>

inline Text ReadWholeFile(const Text& path)
{
    ByteSet bytes = ReadFileBytes(path);
    return Text(bytes.begin(), bytes.end());
}

struct ChildResult {
    DWORD exitCode = 0;
    Text out;
    Text err;
};

// Runs program with commandLine (program path first), its standard output and error
// going to files, with KESTOW_FATAL_TO_STDERR set so that a fatal error is written
// instead of shown. Waits at most timeoutMs (a loaded machine can make a start take long).
inline ChildResult RunChild(const Text& program, const std::wstring& commandLine, DWORD timeoutMs = 60000)
{
    TempFolder folder;
    Text outPath = folder.File("out.txt");
    Text errPath = folder.File("err.txt");
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    SetEnvironmentVariableA("KESTOW_FATAL_TO_STDERR", "1");

    wchar_t programPath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, program.c_str(), -1, programPath, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    ChildResult result;
    result.exitCode = 0xDEAD;
    if (CreateProcessW(programPath, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 0xBAD);
            WaitForSingleObject(process.hProcess, 30000);
        }
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}
