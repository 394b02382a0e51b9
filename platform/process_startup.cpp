#include "platform/process_startup.h"

#include <ole2.h>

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
