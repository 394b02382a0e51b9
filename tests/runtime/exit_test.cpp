// Every way out of a program on the runtime runs its exit routine exactly once, and a
// missing or damaged forms resource ends it with the runtime's fatal message.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The defaults describe a child that never started, so a failed launch can return the struct
// untouched and the callers' check of finished reports it.
struct ChildResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
    bool finished = false;
};

std::string Sibling(const char* name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of("\\/") + 1);
    return dir + name;
}

// Reads until ReadFile fails, which for an anonymous pipe happens once every write handle is
// closed and the buffer is empty. The caller must have closed its own write end first, or this
// waits forever.
std::string ReadAll(HANDLE pipe)
{
    std::string text;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

// Runs one child to its end and returns its exit code and both output streams. The output waits in
// the pipe buffers until the child has ended, which suits the few lines these children print.
ChildResult RunChild(const char* exe, const char* mode)
{
    ChildResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    // All four handles were created inheritable; the read ends are taken out again so that the
    // child receives just the write ends.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // STARTF_USESTDHANDLES replaces all three standard handles, so input has to be named as well.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = "\"" + Sibling(exe) + "\" " + mode;
    // The null environment argument below makes the child inherit this variable, so it must be set
    // before the launch.
    SetEnvironmentVariableA("KESTOW_FATAL_TO_STDERR", "1");
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(outWrite);
        CloseHandle(errWrite);
        CloseHandle(outRead);
        CloseHandle(errRead);
        return result;
    }
    // The child has its own copies by now. While these stay open, the pipes never report their end
    // to ReadAll.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    result.finished = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    // Ending a hung child also closes its write ends, so the reads below still come to an end.
    if (!result.finished)
        TerminateProcess(process.hProcess, 99);
    result.out = ReadAll(outRead);
    result.err = ReadAll(errRead);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct Case {
    const char* label;
    const char* exe;
    const char* mode;
    DWORD exitCode;
    int exitRoutineRuns;
    const char* stderrHas;  // null: nothing on stderr
    bool loopEnded;
};

TEST(RuntimeExit, EveryWayOutRunsTheExitRoutineOnce)
{
    // The codes come from the child: "end" calls EndProgram(7), while "last-window" lets the
    // message loop finish, prints its line and returns 5 from Entry. The fatal rows expect 1.
    const Case cases[] = {
        {"EndProgram", "runtime_exit_child.exe", "end", 7, 1, nullptr, false},
        {"last form window closed", "runtime_exit_child.exe", "last-window", 5, 1, nullptr, true},
        {"fatal error", "runtime_exit_child.exe", "fatal", 1, 1, "测试用的致命错误", false},
        {"unit of an unloaded form", "runtime_exit_child.exe", "unloaded", 1, 1, "尚未载入", false},
        // The runtime fails before the program could register its exit routine.
        {"no forms resource", "runtime_no_forms_child.exe", "end", 1, 0, "窗体数据缺失或已损坏", false},
        {"damaged forms resource", "runtime_damaged_forms_child.exe", "end", 1, 0, "窗体数据缺失或已损坏", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ChildResult result = RunChild(c.exe, c.mode);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(Count(result.out, "exit routine ran"), c.exitRoutineRuns) << result.out;
        EXPECT_EQ(Count(result.out, "loop ended"), c.loopEnded ? 1 : 0);
        // A row without an expected message checks just that the word 窗体 is absent; other text on
        // stderr does not fail it.
        if (c.stderrHas)
            EXPECT_NE(result.err.find(c.stderrHas), std::string::npos) << result.err;
        else
            EXPECT_EQ(result.err.find("窗体"), std::string::npos) << result.err;
    }
}

// An exception in application code, or in a window procedure, never unwinds into USER32:
// the barrier ends the program with the fatal message naming what failed and why, the
// exit routine runs once, and the exit code is the fatal error's.
TEST(RuntimeExit, AnEscapingExceptionEndsWithTheFatalMessage)
{
    struct ThrowCase {
        const char* label;
        const char* mode;
        const char* where;
        const char* why;
    };
    // In the click row, Created posts BM_CLICK, the loop delivers it, and OkClicked calls at(3) on
    // an empty vector; "vector" comes from the standard library's own message. In the exit-routine
    // row, EndProgram(7) starts the exit, but the routine throws after printing its line, so the
    // count stays 1 and the code becomes 1, not 7.
    const ThrowCase cases[] = {
        {"created handler", "throw", "PromptForm_Window_Created", "index 11 is outside 1..10"},
        {"click handler behind the loop", "throw-in-click", "PromptForm_OkButton_Clicked", "vector"},
        {"window procedure", "throw-in-procedure", "ThrowingProc", "window procedure failed"},
        {"exit routine", "throw-at-exit", "退出例程", "exit routine failed"},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.label);
        ChildResult result = RunChild("runtime_exit_child.exe", c.mode);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1u);
        EXPECT_EQ(Count(result.out, "exit routine ran"), 1) << result.out;
        EXPECT_EQ(Count(result.out, "loop ended"), 0);
        EXPECT_NE(result.err.find("未处理的异常"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.where), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    }
}

}  // namespace
