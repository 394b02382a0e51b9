// A child program of the skin-pack tests: starts the sound library the way the browser
// does (its plug-in folder searched first) and prints what came back and where the
// library was loaded from.
#include "engine/skin_pack.h"
#include "platform/dll_calls.h"
#include "platform/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2 || std::strcmp(argv[1], "sound") != 0)
        return 2;
    SetDllLoadDirectory(ProgramDirectory() + "\\plugins\\");
    SkinPack pack;
    const int started = pack.InitSound();
    std::printf("started %d\n", started ? 1 : 0);
    std::fflush(stdout);
    std::printf("freed %d\n", pack.FreeStream(41) ? 1 : 0);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(GetModuleHandleA("bass.dll"), path, MAX_PATH);
    std::printf("from %s\n", path);
    std::fflush(stdout);
    return 0;
}
