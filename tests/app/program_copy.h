// Runs a test program from a copy of itself in a fresh folder, so that what the program
// keeps beside itself (the blacklist file) is the test's own and starts out absent.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/types.h"

namespace program_copy {

constexpr const char* COPY_MARK = "KESTOW_TEST_PROGRAM_COPY";

inline Text ThisProgram()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

inline void RemoveFolder(const Text& folder)
{
    Text from = folder + '\0';  // SHFileOperation wants a list ending in two zero bytes
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationA(&operation);
}

// A path of the build machine as Wine sees it, through its Z: drive.
inline Text HostPath(const char* path)
{
    Text windowsPath = Text("Z:") + path;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    return windowsPath;
}

// The folder the running program is in.
inline Text ProgramFolder()
{
    Text path = ThisProgram();
    return path.substr(0, path.find_last_of('\\'));
}

// In the copy: runs the tests. Otherwise: copies this program into a new folder under
// the temporary directory, runs the copy with the same arguments and the same standard
// handles, removes the folder and answers the copy's exit code.
inline int RunTestsInFolderCopy(int argc, char** argv)
{
    if (GetEnvironmentVariableA(COPY_MARK, nullptr, 0) > 0) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    Text folder =
        Text(base) + "kestow-app-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    Text program = ThisProgram();
    Text copy = folder + program.substr(program.find_last_of('\\'));
    if (!CreateDirectoryA(folder.c_str(), nullptr) || !CopyFileA(program.c_str(), copy.c_str(), TRUE)) {
        std::fprintf(stderr, "cannot copy the test program to %s\n", folder.c_str());
        return 2;
    }
    SetEnvironmentVariableA(COPY_MARK, "1");
    Text line = "\"" + copy + "\"";
    for (int i = 1; i < argc; ++i)
        line += Text(" \"") + argv[i] + "\"";
    STARTUPINFOA si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    DWORD exitCode = 3;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    RemoveFolder(folder);
    return (int)exitCode;
}

struct ProgramFolderCopy {
    Text folder;
    Text program;
};

// The built program and what it expects beside itself (skin, skin pack, plug-ins), copied
// from the build's program folder into a new folder under the temporary directory, the
// program under name.
inline ProgramFolderCopy CopyProgramFolder(const char* builtProgram, const char* folderPrefix, const char* name)
{
    ProgramFolderCopy copy;
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    copy.folder =
        Text(base) + folderPrefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    CreateDirectoryA(copy.folder.c_str(), nullptr);
    Text exe = HostPath(builtProgram);
    Text programFolder = exe.substr(0, exe.find_last_of('\\'));
    for (const char* sub : {"\\Resource", "\\plugins"}) {
        Text from = programFolder + sub + '\0';
        Text to = copy.folder + '\0';
        SHFILEOPSTRUCTA operation{};
        operation.wFunc = FO_COPY;
        operation.pFrom = from.c_str();
        operation.pTo = to.c_str();
        operation.fFlags = FOF_NO_UI;
        if (GetFileAttributesA((programFolder + sub).c_str()) != INVALID_FILE_ATTRIBUTES)
            SHFileOperationA(&operation);
    }
    copy.program = copy.folder + "\\" + name;
    CopyFileA(exe.c_str(), copy.program.c_str(), FALSE);
    return copy;
}

struct BrowserFormSearch {
    DWORD processId;
    HWND found;
};

// The browser form: of the process's visible windows of the runtime's form class, the
// only one with a maximise box.
inline BOOL CALLBACK TestForBrowserForm(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<BrowserFormSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char windowClass[64] = {};
    GetClassNameA(hwnd, windowClass, sizeof(windowClass));
    if (pid != search->processId || Text(windowClass) != "KestowForm" ||
        !(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX) || !IsWindowVisible(hwnd))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

inline HWND FindBrowserForm(DWORD processId)
{
    BrowserFormSearch search{processId, nullptr};
    EnumWindows(&TestForBrowserForm, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace program_copy
