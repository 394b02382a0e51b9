// Closing the browser form ends the whole program with exit code 0, whichever way the
// close comes: the real program, copied into a folder of its own, run as a child.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

#include "app/program_copy.h"

namespace {

// Asks with no buffer and a size of 0, so an entry that exists makes the call fail with
// ERROR_INSUFFICIENT_BUFFER; that failure counts as found, other errors as absent.
bool HasCacheEntry(const char* url)
{
    DWORD size = 0;
    return GetUrlCacheEntryInfoA(url, nullptr, &size) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// WinInet picks the local file name, and the one-byte body must be on disk before the commit ties
// it to the URL.
bool AddCacheEntry(const char* url)
{
    char file[MAX_PATH] = {};
    if (!CreateUrlCacheEntryA(url, 0, "htm", file, 0))
        return false;
    HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "x", 1, &written, nullptr);
    CloseHandle(h);
    FILETIME none = {};
    return CommitUrlCacheEntryA(url, file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr) != FALSE;
}

TEST(BrowserFormClose, EndsTheProgramWithExitCodeZeroWhicheverWayItComes)
{
    struct Case {
        const char* label;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 0x00010001},
        {"Alt+F4 (the system menu's close)", WM_SYSCOMMAND, SC_CLOSE, 0},
        {"a close message", WM_CLOSE, 0, 0},
    };
    program_copy::ProgramFolderCopy copy =
        program_copy::CopyProgramFolder(KESTOW_EXE_PATH, "kestow-exit-", "Kestow.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        STARTUPINFOA si{sizeof(si)};
        PROCESS_INFORMATION pi{};
        // Quoted so that a path with spaces stays one argument, and held in a variable because
        // CreateProcessA takes a writable command line.
        Text line = "\"" + copy.program + "\"";
        ASSERT_TRUE(
            CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, copy.folder.c_str(), &si, &pi));
        HWND browser = nullptr;
        // The unsigned difference stays right even if the tick count wraps during the wait.
        for (DWORD start = GetTickCount(); !browser && GetTickCount() - start < 20000; Sleep(50))
            browser = program_copy::FindBrowserForm(pi.dwProcessId);
        ASSERT_NE(browser, nullptr);
        Sleep(1000);  // past its start-up and the frame's show animation
        // A zero wait that times out means the child still runs, so a later exit is not a start-up
        // failure.
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 0), (DWORD)WAIT_TIMEOUT);
        const char* url = "http://127.0.0.1/before-the-close.htm";
        // Added only once the program is up, so clearing done during start-up cannot explain its
        // absence at the end.
        ASSERT_TRUE(AddCacheEntry(url));

        // Posted, not sent, so a hanging handler cannot block the test beyond the 15-second wait.
        PostMessageA(browser, c.message, c.wParam, c.lParam);
        DWORD waited = WaitForSingleObject(pi.hProcess, 15000);
        // A child that hangs is ended with code 99, so both expectations below fail and the next
        // case starts without it.
        if (waited != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 30000);
        }
        // Preset to a nonzero value so that a failed query cannot pass for exit code 0.
        DWORD exitCode = 0xFFFFFFFF;
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0);
        EXPECT_EQ(exitCode, 0u);
        // The cache was cleared on the way out.
        EXPECT_FALSE(HasCacheEntry(url));
    }
    program_copy::RemoveFolder(copy.folder);
}

}  // namespace
