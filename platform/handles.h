// One owner per handle kind: every GDI, GDI+, USER, kernel, registry, WinINet and COM object
// the program makes is held by exactly one of these and released when the owner goes. A raw
// handle is a borrowed one. This is the lowest layer: the engine and the application include
// it, it includes nothing of theirs.
#pragma once

#include "platform/gdiplus_api.h"

#include <commctrl.h>
#include <oleauto.h>
#include <wininet.h>

#include <string>
#include <utility>

namespace handles_detail {
template <typename T>
void ReleaseCom(T* object)
{
    object->Release();
}
}  // namespace handles_detail

// A move-only owner of a handle of type H, released with Release (a function taking an H;
// what it returns, such as a GDI+ status, is of no use during clean-up).
template <typename H, auto Release>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    H get() const { return handle_; }
    H operator->() const { return handle_; }
    explicit operator bool() const { return handle_ != H(); }
    // For out-parameters of creation functions: releases what is held first.
    H* put()
    {
        reset();
        return &handle_;
    }
    H release() { return std::exchange(handle_, H()); }
    void reset(H handle = H())
    {
        H old = std::exchange(handle_, handle);
        if (old != H())
            Release(old);
    }

private:
    H handle_ = H();
};

using UniqueGraphics = UniqueHandle<Gdiplus::GpGraphics*, Gdiplus::DllExports::GdipDeleteGraphics>;
using UniqueGpImage = UniqueHandle<Gdiplus::GpImage*, Gdiplus::DllExports::GdipDisposeImage>;
// A bitmap keeps its own type, for the bitmap calls that take GpBitmap* and GpBitmap**.
using UniqueGpBitmap = UniqueHandle<Gdiplus::GpBitmap*, Gdiplus::DllExports::GdipDisposeImage>;
using UniquePen = UniqueHandle<Gdiplus::GpPen*, Gdiplus::DllExports::GdipDeletePen>;
using UniqueBrush = UniqueHandle<Gdiplus::GpBrush*, Gdiplus::DllExports::GdipDeleteBrush>;
using UniquePath = UniqueHandle<Gdiplus::GpPath*, Gdiplus::DllExports::GdipDeletePath>;
using UniqueFont = UniqueHandle<Gdiplus::GpFont*, Gdiplus::DllExports::GdipDeleteFont>;
using UniqueFontFamily = UniqueHandle<Gdiplus::GpFontFamily*, Gdiplus::DllExports::GdipDeleteFontFamily>;
using UniqueStringFormat = UniqueHandle<Gdiplus::GpStringFormat*, Gdiplus::DllExports::GdipDeleteStringFormat>;
using UniqueImageAttributes =
    UniqueHandle<Gdiplus::GpImageAttributes*, Gdiplus::DllExports::GdipDisposeImageAttributes>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, DeleteObject>;
using UniqueMemoryDc = UniqueHandle<HDC, DeleteDC>;
using UniqueWindow = UniqueHandle<HWND, DestroyWindow>;
using UniqueIcon = UniqueHandle<HICON, DestroyIcon>;
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalFree>;
using UniqueUnknown = UniqueHandle<IUnknown*, handles_detail::ReleaseCom<IUnknown>>;
// A typed COM pointer; put() serves QueryInterface and CoCreateInstance through PutVoid.
template <typename T>
using UniqueCom = UniqueHandle<T*, handles_detail::ReleaseCom<T>>;
template <typename T>
void** PutVoid(UniqueCom<T>& owner)
{
    return reinterpret_cast<void**>(owner.put());
}
// A second owner of a borrowed COM pointer: it takes a reference of its own.
template <typename T>
UniqueCom<T> ShareCom(T* object)
{
    if (object)
        object->AddRef();
    return UniqueCom<T>(object);
}
// QueryInterface for T into result; false (result empty) when object lacks it.
template <typename T, typename From>
bool QueryInto(From* object, UniqueCom<T>& result)
{
    result.reset();
    return object && SUCCEEDED(object->QueryInterface(__uuidof(T), PutVoid(result))) && result;
}
// Kernel objects (mutexes, events, threads, files). CreateFile's INVALID_HANDLE_VALUE is
// taken as no handle through AdoptFileHandle, so that one null test serves every kind.
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseHandle>;
inline UniqueKernelHandle AdoptFileHandle(HANDLE handle)
{
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
using UniqueRegistryKey = UniqueHandle<HKEY, RegCloseKey>;
using UniqueInternetHandle = UniqueHandle<HINTERNET, InternetCloseHandle>;
using UniqueImageList = UniqueHandle<HIMAGELIST, ImageList_Destroy>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenu>;
using UniqueBstr = UniqueHandle<BSTR, SysFreeString>;
inline UniqueBstr MakeBstr(const std::wstring& text)
{
    return UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}
using UniqueModule = UniqueHandle<HMODULE, FreeLibrary>;

// GetDC's device context, given back with ReleaseDC to the window it came from.
class WindowDc {
public:
    WindowDc() = default;
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(hwnd ? GetDC(hwnd) : nullptr) {}
    // The screen's DC (GetDC of no window).
    static WindowDc Screen()
    {
        WindowDc screen;
        screen.dc_ = GetDC(nullptr);
        return screen;
    }
    ~WindowDc() { reset(); }
    WindowDc(WindowDc&& other) noexcept
        : hwnd_(std::exchange(other.hwnd_, nullptr)), dc_(std::exchange(other.dc_, nullptr))
    {
    }
    WindowDc& operator=(WindowDc&& other) noexcept
    {
        if (this != &other) {
            reset();
            hwnd_ = std::exchange(other.hwnd_, nullptr);
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }
    void reset()
    {
        if (dc_)
            ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
        hwnd_ = nullptr;
    }

private:
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects an object into a DC and selects the previous one back when it goes.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect()
    {
        if (dc_ && old_)
            SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// An icon's two bitmaps from GetIconInfo, deleted together.
struct IconBitmaps {
    UniqueGdiObject mask;
    UniqueGdiObject colour;
};
