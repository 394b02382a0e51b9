// Starting the engine: GDI+, the default font, the caption-button sprite, the window
// class, and the process-wide globals the rest of the engine leans on.
#pragma once

#include "platform/gdiplus_api.h"

#include "engine/image.h"
#include "platform/handles.h"
#include "platform/types.h"

// Set once by InitUiEngine and only read afterwards.
extern ULONG_PTR GdiplusToken;
extern Gdiplus::GpFont* DefaultFont;  // 12-pixel regular; null when no family could be made; never deleted
extern int ElementTimerInterval;      // milliseconds
extern int OsMajorVersion;
// The caption-button strip (729 x 20): an engine global, empty until InitUiEngine loads it.
extern UiImage CaptionSprite;

constexpr const char* ENGINE_WINDOW_CLASS = "Qx_Vellum";

// GDI+ start-up, the Windows major version, the default font, the timer interval, the
// caption sprite and the window class, in that order. Reports nothing.
void InitUiEngine(int gdiplusVersion = 1);
void GetOsMajorVersion();
// The font is handed over: InitUiEngine keeps it in DefaultFont for the process's life.
UniqueFont CreateDefaultFont();
// Face of the menu (1), caption (2) or message (3) font of the non-client metrics, or
// "宋体" when the metrics cannot be read or the face cannot be made into a font.
Text GetSystemFontFamily(int choice = 2);
// Falls back to DefaultFont's family when familyName is not installed; empty when neither
// exists. The font is the caller's.
UniqueFont CreateFontByName(const Text& familyName, float size, int style);
Text GetFontFamilyName(Gdiplus::GpFont* font);

// Committed, zero-filled memory for records handed to the operating system.
void* AllocRawBlock(int size);
void WriteIntAt(void* address, int value);
void FreeRawBlock(void* address);

bool RegisterWindowClass(WNDPROC windowProc, const Text& className = ENGINE_WINDOW_CLASS, HICON icon = nullptr,
                         UINT style = CS_DBLCLKS, HCURSOR cursor = nullptr);
LRESULT CALLBACK DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The registry's life: created empty with the program's globals, freed by the exit routine.
void CreateWindowRegistry();
void FreeWindowRegistry();
