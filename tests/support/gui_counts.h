// The process's live GDI and USER objects, for leak tests and benchmarks. Windows counts
// them in GetGuiResources; Wine answers 0 there, so under Wine the GDI handle table the
// PEB points at gives the GDI objects, and this thread's windows stand in for USER ones.
#pragma once

#include <windows.h>

#include <cstdint>

namespace gui_counts_detail {

struct WineGdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t user;
};

inline BOOL CALLBACK CountOne(HWND, LPARAM count)
{
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

// EnumChildWindows already walks every descendant.
inline BOOL CALLBACK CountWithDescendants(HWND hwnd, LPARAM count)
{
    ++*reinterpret_cast<DWORD*>(count);
    EnumChildWindows(hwnd, CountOne, count);
    return TRUE;
}

}  // namespace gui_counts_detail

inline DWORD GdiObjectCount()
{
    GdiFlush();
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0)
        return counted;
    const unsigned char* peb = nullptr;
    __asm__("movl %%fs:0x30, %0" : "=r"(peb));
    const auto* table = *reinterpret_cast<gui_counts_detail::WineGdiHandleEntry* const*>(peb + 0x94);
    if (!table)
        return 0;
    DWORD live = 0;
    for (int i = 0; i < 0x10000; ++i)
        live += table[i].type != 0;
    return live;
}

// Tooltips and other child windows included.
inline DWORD UserObjectCount()
{
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (counted != 0)
        return counted;
    DWORD windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), gui_counts_detail::CountWithDescendants,
                      reinterpret_cast<LPARAM>(&windows));
    return windows;
}
