// A small program the late-binding tests start: each mode does one thing that may end
// the process, and prints what it saw to standard output.
#include "platform/command_line.h"
#include "platform/dll_calls.h"
#include "platform/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using BassInit = BOOL(WINAPI*)(int, DWORD, DWORD, HWND, const GUID*);

Text ModulePath(HMODULE module)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    // Lines end in "\n" alone, as the tests compare them.
    _setmode(_fileno(stdout), _O_BINARY);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "missing-library") == 0) {
        DeclaredFunction<int(WINAPI*)()> missing("kestow_missing_library.dll", "KestowNothing");
        std::printf("returned %d\n", missing());
    } else if (std::strcmp(mode, "missing-function") == 0) {
        SetDllLoadDirectory(ProgramDirectory() + "\\testplugins\\");
        DeclaredFunction<BOOL(WINAPI*)(DWORD)> missing("bass.dll", "BASS_NoSuchFunction");
        std::printf("returned %d\n", missing(0));
    } else if (std::strcmp(mode, "args") == 0) {
        for (const Text& arg : GetCommandLineArgs())
            std::printf("[%s]\n", arg.c_str());
    } else if (std::strcmp(mode, "locate") == 0) {
        // No load directory: the library beside the program is found.
        DeclaredFunction<BassInit> init("bass.dll", "BASS_Init");
        BOOL started = init(-1, 44100, 0, nullptr, nullptr);
        std::printf("%s\n%s\n%d\n", ProgramDirectory().c_str(), ModulePath(GetModuleHandleA("bass.dll")).c_str(),
                    started ? 1 : 0);
    } else if (std::strcmp(mode, "append") == 0 && argc > 3) {
        // Appends argv[3] bytes to argv[2], then says how it went in argv[2] + ".done":
        // the files test runs this under a file size limit, where the append fails
        // part-way.
        ByteSet bytes(static_cast<size_t>(std::atoi(argv[3])), 'n');
        bool appended = AppendFileBytes(argv[2], bytes);
        WriteFileBytes(Text(argv[2]) + ".done", ByteSet(1, appended ? '1' : '0'));
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
