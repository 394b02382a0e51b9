// GDI+ for test programs that do not start the engine: started once on first use and, as in
// the program, never shut down.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace test_support {

inline bool StartGdiplus()
{
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

}  // namespace test_support
