// Stand-ins for the sound library in the sound-start tests: one whose BASS_Init fails
// (no sound device) and tells what it was given, and one without BASS_Init at all. What
// they print goes straight to the process's standard output, past any runtime library.
#include <windows.h>

#include <cstdio>

namespace {

void Say(const char* text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}

}  // namespace

extern "C" {

#ifdef BASS_STAND_IN_WITH_INIT
BOOL WINAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const GUID* deviceGuid)
{
    char line[160];
    std::snprintf(line, sizeof line, "BASS_Init(%d, %lu, %lu, %lu, %s)\n", device, (unsigned long)frequency,
                  (unsigned long)flags, (unsigned long)(UINT_PTR)window, deviceGuid ? "guid" : "null");
    Say(line);
    return FALSE;
}
#endif

BOOL WINAPI BASS_StreamFree(DWORD handle)
{
    char line[64];
    std::snprintf(line, sizeof line, "BASS_StreamFree(%lu)\n", (unsigned long)handle);
    Say(line);
    return TRUE;
}

}  // extern "C"
