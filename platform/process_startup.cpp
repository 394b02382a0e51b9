/*
 * Starts services on first request: GDI+ once per process, OLE once per thread, and the sound
 * driver on a thread of its own so the caller does not wait.
 */
#include "platform/process_startup.h"

#include <ole2.h>
#include <mmsystem.h>

#include "platform/gdiplus_api.h"

namespace {

struct GdiplusStart {
    ULONG_PTR token = 0;
    bool ready = false;
};

GdiplusStart& GdiplusState()
{
    static GdiplusStart start;
    return start;
}

}  // namespace

bool StartGdiplus(ULONG_PTR* token, UINT32 version)
{
    static bool tried = false;
    GdiplusStart& start = GdiplusState();
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated; later calls get the first
        // result and their version is ignored.
        tried = true;
        Gdiplus::GdiplusStartupInput input;
        input.GdiplusVersion = version > 0 ? version : 1;
        input.DebugEventCallback = nullptr;
        input.SuppressBackgroundThread = FALSE;
        input.SuppressExternalCodecs = FALSE;
        start.ready = Gdiplus::GdiplusStartup(&start.token, &input, nullptr) == Gdiplus::Ok;
    }
    if (token)
        *token = start.token;
    return start.ready;
}

bool StartOle()
{
    thread_local bool ready = false;
    // A failure leaves ready false, so the thread's next call tries again.
    if (!ready)
        ready = SUCCEEDED(OleInitialize(nullptr));
    return ready;
}

namespace {

DWORD WINAPI LoadSoundDriver(void*)
{
    waveOutGetNumDevs();
    return 0;
}

}  // namespace

void StartSoundDriverLoad()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Closing the handle does not stop the thread.
    if (HANDLE thread = CreateThread(nullptr, 0, &LoadSoundDriver, nullptr, 0, nullptr))
        CloseHandle(thread);
}
