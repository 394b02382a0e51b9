// The sound library's start and stream release, as the program uses them: it starts the
// output device once and never plays anything, so no stream ever exists.
#include <windows.h>
#include <mmsystem.h>

extern "C" {

// device: -1 the default output device, 1 to n a particular one. Succeeds (TRUE) when
// that output device exists; without a sound device it fails with FALSE. The frequency,
// flags, window and device GUID only matter to playback, which this library has none of.
BOOL WINAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const GUID* deviceGuid)
{
    UINT outputs = waveOutGetNumDevs();
    if (device == -1)
        return outputs > 0 ? TRUE : FALSE;
    if (device >= 1 && static_cast<UINT>(device) <= outputs)
        return TRUE;
    return FALSE;
}

// No stream is ever created, so there is none to free: FALSE for every handle.
BOOL WINAPI BASS_StreamFree(DWORD handle)
{
    return FALSE;
}

}  // extern "C"
