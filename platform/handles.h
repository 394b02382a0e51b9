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
// GDI+ deleters return a status that nobody can act on during clean-up.
inline void DeleteGraphics(Gdiplus::GpGraphics* g)
{
    Gdiplus::DllExports::GdipDeleteGraphics(g);
}
inline void DisposeImage(Gdiplus::GpImage* i)
{
    Gdiplus::DllExports::GdipDisposeImage(i);
}
inline void DisposeBitmap(Gdiplus::GpBitmap* b)
{
    Gdiplus::DllExports::GdipDisposeImage(b);
}
inline void DeletePen(Gdiplus::GpPen* p)
{
    Gdiplus::DllExports::GdipDeletePen(p);
}
inline void DeleteBrush(Gdiplus::GpBrush* b)
{
    Gdiplus::DllExports::GdipDeleteBrush(b);
}
inline void DeletePath(Gdiplus::GpPath* p)
{
    Gdiplus::DllExports::GdipDeletePath(p);
}
inline void DeleteFont(Gdiplus::GpFont* f)
{
    Gdiplus::DllExports::GdipDeleteFont(f);
}
inline void DeleteFontFamily(Gdiplus::GpFontFamily* f)
{
    Gdiplus::DllExports::GdipDeleteFontFamily(f);
}
inline void DeleteStringFormat(Gdiplus::GpStringFormat* f)
{
    Gdiplus::DllExports::GdipDeleteStringFormat(f);
}
inline void DisposeImageAttributes(Gdiplus::GpImageAttributes* a)
{
    Gdiplus::DllExports::GdipDisposeImageAttributes(a);
}
inline void DeleteGdiObject(HGDIOBJ h)
{
    DeleteObject(h);
}
inline void DeleteMemoryDc(HDC dc)
{
    DeleteDC(dc);
}
inline void DestroyWindowHandle(HWND hwnd)
{
    DestroyWindow(hwnd);
}
inline void DestroyIconHandle(HICON icon)
{
    DestroyIcon(icon);
}
inline void FreeGlobal(HGLOBAL memory)
{
    GlobalFree(memory);
}
inline void ReleaseUnknown(IUnknown* unknown)
{
    unknown->Release();
}
template <typename T>
void ReleaseCom(T* object)
{
    object->Release();
}
inline void CloseKernelHandle(HANDLE handle)
{
    CloseHandle(handle);
}
inline void CloseRegistryKey(HKEY key)
{
    RegCloseKey(key);
}
inline void CloseInternetHandle(HINTERNET handle)
{
    InternetCloseHandle(handle);
}
inline void DestroyImageList(HIMAGELIST list)
{
    ImageList_Destroy(list);
}
inline void DestroyMenuHandle(HMENU menu)
{
    DestroyMenu(menu);
}
inline void FreeBstr(BSTR text)
{
    SysFreeString(text);
}
inline void UnloadLibrary(HMODULE module)
{
    FreeLibrary(module);
}
}  // namespace handles_detail

// A move-only owner of a handle of type H, released with Release.
template <typename H, void (*Release)(H)>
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

using UniqueGraphics = UniqueHandle<Gdiplus::GpGraphics*, handles_detail::DeleteGraphics>;
using UniqueGpImage = UniqueHandle<Gdiplus::GpImage*, handles_detail::DisposeImage>;
// A bitmap keeps its own type, for the bitmap calls that take GpBitmap* and GpBitmap**.
using UniqueGpBitmap = UniqueHandle<Gdiplus::GpBitmap*, handles_detail::DisposeBitmap>;
using UniquePen = UniqueHandle<Gdiplus::GpPen*, handles_detail::DeletePen>;
using UniqueBrush = UniqueHandle<Gdiplus::GpBrush*, handles_detail::DeleteBrush>;
using UniquePath = UniqueHandle<Gdiplus::GpPath*, handles_detail::DeletePath>;
using UniqueFont = UniqueHandle<Gdiplus::GpFont*, handles_detail::DeleteFont>;
using UniqueFontFamily = UniqueHandle<Gdiplus::GpFontFamily*, handles_detail::DeleteFontFamily>;
using UniqueStringFormat = UniqueHandle<Gdiplus::GpStringFormat*, handles_detail::DeleteStringFormat>;
using UniqueImageAttributes = UniqueHandle<Gdiplus::GpImageAttributes*, handles_detail::DisposeImageAttributes>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, handles_detail::DeleteGdiObject>;
using UniqueMemoryDc = UniqueHandle<HDC, handles_detail::DeleteMemoryDc>;
using UniqueWindow = UniqueHandle<HWND, handles_detail::DestroyWindowHandle>;
using UniqueIcon = UniqueHandle<HICON, handles_detail::DestroyIconHandle>;
using UniqueGlobal = UniqueHandle<HGLOBAL, handles_detail::FreeGlobal>;
using UniqueUnknown = UniqueHandle<IUnknown*, handles_detail::ReleaseUnknown>;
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
using UniqueKernelHandle = UniqueHandle<HANDLE, handles_detail::CloseKernelHandle>;
inline UniqueKernelHandle AdoptFileHandle(HANDLE handle)
{
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
using UniqueRegistryKey = UniqueHandle<HKEY, handles_detail::CloseRegistryKey>;
using UniqueInternetHandle = UniqueHandle<HINTERNET, handles_detail::CloseInternetHandle>;
using UniqueImageList = UniqueHandle<HIMAGELIST, handles_detail::DestroyImageList>;
using UniqueMenu = UniqueHandle<HMENU, handles_detail::DestroyMenuHandle>;
using UniqueBstr = UniqueHandle<BSTR, handles_detail::FreeBstr>;
inline UniqueBstr MakeBstr(const std::wstring& text)
{
    return UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}
using UniqueModule = UniqueHandle<HMODULE, handles_detail::UnloadLibrary>;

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
