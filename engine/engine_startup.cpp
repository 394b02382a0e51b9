/*
 * Brings up the process-wide state the engine reads and holds the font, raw-memory and
 * window-class helpers used on the way. InitUiEngine fixes the order: GDI+ must be running before
 * a font or the sprite can be made, and CreateFontByName has a fallback only once DefaultFont is
 * set. Font names are held as Text and widened just before they reach GDI+. A failed step is not
 * reported; a missing font, for instance, shows as a null DefaultFont.
 */
#include "engine/engine_startup.h"

#include <cstring>

#include "platform/gdiplus_api.h"
#include "platform/handles.h"
#include "platform/process_startup.h"
#include "platform/window_class.h"
#include "engine/text_conversion.h"
#include "engine/window_registry.h"

ULONG_PTR GdiplusToken = 0;
GpFont* DefaultFont = nullptr;
int ElementTimerInterval = 80;
int OsMajorVersion = 0;
UiImage CaptionSprite;

// The caption-button strip is compiled in when its artwork exists (see CMakeLists.txt).
#ifdef KESTOW_HAVE_CAPTION_SPRITE
extern "C" const unsigned char CaptionButtonsPng[];
extern "C" const unsigned int CaptionButtonsPng_size;
#endif

namespace {

const char* const SONG_TI = "宋体";

// The non-client metrics record without iPaddedBorderWidth, as every Windows version reads it.
constexpr int NONCLIENT_METRICS_SIZE = 340;
// Each offset is where the LOGFONTA starts in the record plus the 28 bytes before its lfFaceName:
// menu 160 + 28, caption 24 + 28, message 280 + 28. They fit the ANSI layout only, so the record
// must be read with SystemParametersInfoA.
constexpr int FACE_OFFSET_MENU = 188;
constexpr int FACE_OFFSET_CAPTION = 52;
constexpr int FACE_OFFSET_MESSAGE = 308;

bool CreateFamily(const Text& name, UniqueFontFamily& family)
{
    // An empty result covers both an empty name and one that could not be converted; neither is
    // passed to GDI+.
    const std::wstring wide = TextToWide(name);
    if (wide.empty())
        return false;
    return GdipCreateFontFamilyFromName(wide.c_str(), nullptr, family.put()) == Ok;
}

UniqueFont CreateFontOfFamily(const UniqueFontFamily& family, float size, int style)
{
    UniqueFont font;
    if (GdipCreateFont(family.get(), size, style, UnitPixel, font.put()) != Ok)
        font.reset();
    return font;
}

}  // namespace

void InitUiEngine(int gdiplusVersion)
{
    // The process starts GDI+ once; the runtime may have done it already.
    StartGdiplus(&GdiplusToken, gdiplusVersion > 0 ? UINT32(gdiplusVersion) : 1);
    GetOsMajorVersion();
    DefaultFont = CreateDefaultFont().release();  // never deleted
    ElementTimerInterval = 80;
#ifdef KESTOW_HAVE_CAPTION_SPRITE
    CaptionSprite.LoadFromBytes(ByteSet(CaptionButtonsPng, CaptionButtonsPng + CaptionButtonsPng_size));
    CaptionSprite.ConvertToPremultiplied();
#endif
    RegisterWindowClass(DefaultWindowProc, ENGINE_WINDOW_CLASS);
}

void GetOsMajorVersion()
{
    // The process environment block's OSMajorVersion: what the loader says, not what a
    // compatibility shim of GetVersionEx would.
#if defined(__i386__)
    const unsigned char* peb = nullptr;
    // In a 32-bit Windows process fs:0x30 holds the address of that block, and 0xA4 is the field's
    // offset for this bitness only, hence the separate branch for other targets.
    __asm__("movl %%fs:0x30, %0" : "=r"(peb));
    OsMajorVersion = peb ? *reinterpret_cast<const ULONG*>(peb + 0xA4) : 0;
#else
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    OsMajorVersion = GetVersionExA(&info) ? int(info.dwMajorVersion) : 0;
#endif
}

UniqueFont CreateDefaultFont()
{
    // Both candidates are settled before any is tried: the system font is queried first.
    const Text candidates[] = {SONG_TI, GetSystemFontFamily()};
    // The first family that exists decides. If no font can be made from it, the empty result is
    // returned and the second name is not tried.
    for (const Text& name : candidates) {
        UniqueFontFamily family;
        if (CreateFamily(name, family))
            return CreateFontOfFamily(family, 12.0f, FontStyleRegular);
    }
    return UniqueFont();
}

Text GetSystemFontFamily(int choice)
{
    unsigned char* block = static_cast<unsigned char*>(AllocRawBlock(NONCLIENT_METRICS_SIZE));
    if (!block)
        return SONG_TI;
    // The record's first member is its own size, and Windows checks it to tell which layout the
    // caller expects, so it is written before the query.
    WriteIntAt(block, NONCLIENT_METRICS_SIZE);
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, block, 0)) {
        FreeRawBlock(block);
        return SONG_TI;
    }
    // Any choice other than 1 or 3 means the caption font.
    const int offset = choice == 1 ? FACE_OFFSET_MENU : choice == 3 ? FACE_OFFSET_MESSAGE : FACE_OFFSET_CAPTION;
    const char* face = reinterpret_cast<const char*>(block + offset);
    // The length is bounded by the field's 32 bytes, so a face without a terminator cannot run
    // into the next member.
    Text name(face, strnlen(face, LF_FACESIZE));
    FreeRawBlock(block);
    if (name == "Tahoma")
        name = SONG_TI;
    // A trial font proves the face usable. During the first start-up DefaultFont is still null, so
    // CreateFontByName has no other family to turn to and an empty result speaks for this face
    // alone.
    UniqueFont font(CreateFontByName(name, 12.0f, FontStyleRegular));
    return font ? name : Text(SONG_TI);
}

UniqueFont CreateFontByName(const Text& familyName, float size, int style)
{
    UniqueFontFamily family;
    // The fallback replaces the family only; the size and style asked for are kept.
    if (!CreateFamily(familyName, family) && !(DefaultFont && CreateFamily(GetFontFamilyName(DefaultFont), family)))
        return UniqueFont();
    return CreateFontOfFamily(family, size, style);
}

Text GetFontFamilyName(GpFont* font)
{
    if (!font)
        return {};
    UniqueFontFamily family;
    if (GdipGetFamily(font, family.put()) != Ok)
        return {};
    WCHAR name[LF_FACESIZE + 1] = {};
    if (GdipGetFamilyName(family.get(), name, 0) != Ok)
        return {};
    return WideToText(name);
}

void* AllocRawBlock(int size)
{
    if (size <= 0)
        return nullptr;
    // With a null address, MEM_COMMIT reserves the pages as well. Whole pages are taken, so the
    // 340-byte metrics record occupies a full one.
    return VirtualAlloc(nullptr, SIZE_T(size), MEM_COMMIT, PAGE_READWRITE);
}

void WriteIntAt(void* address, int value)
{
    std::memcpy(address, &value, sizeof value);
}

void FreeRawBlock(void* address)
{
    if (address)
        VirtualFree(address, 0, MEM_RELEASE);
}

bool RegisterWindowClass(WNDPROC windowProc, const Text& className, HICON icon, UINT style, HCURSOR cursor)
{
    WindowClassSpec spec;
    spec.name = className;
    spec.procedure = windowProc;
    spec.style = style;
    spec.icon = icon ? icon : LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(129));
    spec.cursor = cursor;
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // added keeps colour 0 apart from a null brush.
    spec.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterWindowClassOnce(spec) != 0;
}

LRESULT CALLBACK DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void CreateWindowRegistry()
{
    WindowRegistry.clear();
}

void FreeWindowRegistry()
{
    // The GDI and GDI+ objects the records name belong to their windows and went with them.
    WindowRegistry.clear();
}
