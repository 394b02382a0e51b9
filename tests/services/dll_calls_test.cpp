// Late-bound calls of declared DLL functions: found ones are called through their typed
// declaration from the load directory first; missing ones end the program with the
// runtime's message, seen here in a child process.
#include "platform/dll_calls.h"
#include "platform/files.h"

#include "services/child_process.h"
#include "services/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

namespace {

using BassInit = BOOL(WINAPI*)(int, DWORD, DWORD, HWND, const GUID*);
using BassStreamFree = BOOL(WINAPI*)(DWORD);

Text ChildProgram()
{
    return ProgramDirectory() + "\\services_child.exe";
}

std::wstring Wide(const Text& text)
{
    wchar_t buffer[1024];
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, 1024);
    return std::wstring(buffer, n > 0 ? n - 1 : 0);
}

Text ModulePath(HMODULE module)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

TEST(DllCalls, CallsFoundFunctionsFromTheLoadDirectoryFirst)
{
    Text plugins = ProgramDirectory() + "\\testplugins\\";
    EXPECT_EQ(SetDllLoadDirectory(plugins), "");
    EXPECT_EQ(GetModuleHandleA("bass.dll"), nullptr);

    DeclaredFunction<BassInit> init("bass.dll", "BASS_Init");
    DeclaredFunction<BassStreamFree> streamFree("BASS.DLL", "BASS_StreamFree");
    // Loaded at the first call, not before.
    EXPECT_EQ(GetModuleHandleA("bass.dll"), nullptr);

    // The sound start succeeds exactly when there is an output device. Called many
    // times: a wrong calling convention would have moved the stack by now.
    BOOL expected = waveOutGetNumDevs() > 0 ? TRUE : FALSE;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(init(-1, 44100, 0, nullptr, nullptr) != FALSE, expected != FALSE);
    EXPECT_EQ(init(1, 44100, 0, nullptr, nullptr) != FALSE, expected != FALSE);
    EXPECT_FALSE(init(static_cast<int>(waveOutGetNumDevs()) + 1, 44100, 0, nullptr, nullptr));
    // No stream ever exists, so freeing one fails.
    EXPECT_FALSE(streamFree(0));
    EXPECT_FALSE(streamFree(0x12345));

    HMODULE bass = GetModuleHandleA("bass.dll");
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(ModulePath(bass), plugins + "bass.dll");
    EXPECT_EQ(ResolveDeclaredFunction("bass.dll", "BASS_Init"), GetProcAddress(bass, "BASS_Init"));

    // Changing the directory later neither unloads nor replaces what was loaded.
    EXPECT_EQ(SetDllLoadDirectory(""), plugins);
    EXPECT_EQ(ResolveDeclaredFunction("bass.dll", "BASS_StreamFree"), GetProcAddress(bass, "BASS_StreamFree"));
    // System libraries are found in the system's directories.
    EXPECT_EQ(ResolveDeclaredFunction("kernel32.dll", "GetTickCount"),
              GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount"));
}

TEST(DllCalls, MissingLibraryOrFunctionIsFatal)
{
    struct Case {
        const char* mode;
        Text message;
    };
    const Case cases[] = {
        {"missing-library", "无法找到指定DLL库文件“kestow_missing_library.dll”中的输出命令“KestowNothing”"},
        {"missing-function", "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_NoSuchFunction”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChildResult result = RunChild(ChildProgram(), L"services_child.exe " + Wide(c.mode));
        EXPECT_NE(result.exitCode, 0u);
        EXPECT_NE(result.exitCode, 0xDEADu) << "the child did not start";
        EXPECT_EQ(result.out.find("returned"), Text::npos) << result.out;
        EXPECT_NE(result.err.find(c.message), Text::npos) << result.err;
    }
}

TEST(DllCalls, ProgramDirectoryAndLibraryBesideAGbkNamedProgram)
{
    // The program in a folder whose name ends in 癨 (B0 5C: a trail byte that is a
    // backslash), with the sound library beside it and no load directory set.
    TempFolder folder;
    Text directory = folder.File("浏览器\xB0\x5C");
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(ChildProgram().c_str(), (directory + "\\child.exe").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA((ProgramDirectory() + "\\testplugins\\bass.dll").c_str(), (directory + "\\bass.dll").c_str(), FALSE));
    ChildResult result = RunChild(directory + "\\child.exe", L"child.exe locate");
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    Text started = waveOutGetNumDevs() > 0 ? "1" : "0";
    EXPECT_EQ(result.out, directory + "\n" + directory + "\\bass.dll\n" + started + "\n");
}

TEST(DllCalls, CommandLineOfARealProcess)
{
    ChildResult result =
        RunChild(ChildProgram(),
                 L"\"" + Wide(ChildProgram()) + L"\" args \"a b\" 127.0.0.1:8080 \u4E2D\u6587 \"\u7668\" \"open");
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, "[args]\n[a b]\n[127.0.0.1:8080]\n[中文]\n[\xB0\x5C]\n[open]\n");
}

}  // namespace
