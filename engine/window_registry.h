// The process-wide registry of skinned windows and their drawn elements. Windows and
// elements are named by three numbers: the window index (1-based position in the
// registry), the element index (1-based position in its window's list, which is the
// z-order: 1 is the bottom) and the element id (stable while the element lives).
#pragma once

#include "platform/gdiplus_api.h"

#include <vector>

#include "engine/geometry.h"

class UiElement;
class UiWindow;

enum ElementKind : int {
    ELEMENT_KIND_CAPTION_BUTTON = 1,
    ELEMENT_KIND_PICTURE = 4,
    ELEMENT_KIND_BUTTON = 7,
    ELEMENT_KIND_EDIT = 9,
    ELEMENT_KIND_CTRL_TAB = 13,
    ELEMENT_KIND_BLUR_ON_BACKGROUND = 15,
};

// Messages to elements, beside the ordinary window messages.
constexpr UINT UIM_CLICK = 444660;
constexpr UINT UIM_HIDDEN = 444662;
constexpr UINT UIM_SHOWN = 444663;
constexpr UINT UIM_CTRL_TAB = 444664;

// lParam of WM_PAINT sent to an element.
enum PaintReason : int {
    PAINT_REASON_NORMAL = -1,
    PAINT_REASON_BORDER = 0,
    PAINT_REASON_MOUSE_LEFT = 1,
    PAINT_REASON_FOCUS_LOST = 2,
};

// Messages a skinned window answers.
constexpr UINT UIM_SET_ACCESS_KEY = 0x2800;
constexpr UINT UIM_GET_SKIN_IMAGE = 0x2801;
constexpr UINT UIM_GET_BACK_COLOR = 0x2802;

// Marks input the engine synthesises (a double click sent again as a press, forwarded keys).
constexpr int UI_INPUT_MARK = 10086;
// Window timer of the window fade-in; shares its number with UIM_CLICK in another name space.
constexpr UINT_PTR UI_FADE_TIMER_ID = 444660;

struct ElementRecord {
    HWND hostHwnd = nullptr;
    RectF rect;
    UiElement* object = nullptr;  // the element's class operations are its virtual functions
    int visible = 0;              // bit 0 counts
    int focusable = 0;
    int kind = 0;
    int id = 0;
};

struct WindowRecord {
    RECT rect{};                // screen coordinates, kept current by the window procedure
    UiWindow* owner = nullptr;  // the same object the window property "addr_wnd" names
    int elementFade = 1;
    int stretchSkin = 0;
    int alpha = -1;  // -1: ordinary window; 0-255: layered with this constant alpha
    HWND hwnd = nullptr;
    HDC windowDc = nullptr;  // the buffers and DCs are owned by the UiWindow; these are borrowed
    HDC layeredDc = nullptr;
    HDC backgroundDc = nullptr;
    HDC composeDc = nullptr;
    Gdiplus::GpGraphics* layeredGraphics = nullptr;
    Gdiplus::GpGraphics* backgroundGraphics = nullptr;
    Gdiplus::GpGraphics* composeGraphics = nullptr;
    std::vector<ElementRecord> elements;
};

// The one visibility test: bit 0 of the record's visible flag counts.
inline bool IsShown(const ElementRecord* record)
{
    return record && (record->visible & 1);
}

// 1-based in every operation below; position 0 of the vector is window index 1.
// Never destroyed: element and window objects that outlive it at exit still look into it.
extern std::vector<WindowRecord>& WindowRegistry;

// Appends a copy of record to its host's element list (on top) and writes the new id to
// elementId; the host's window index, or 0 when the host is not a skinned window.
int AddElementRecord(ElementRecord& record, int& elementId);
int NextFreeElementId(HWND host);
int FindWindowIndex(HWND hwnd);
int FindElementIndex(int windowIndex, int elementId);
int FindElementIndexByHwnd(HWND hwnd, int elementId);
bool IsValidElementIndex(int windowIndex, int elementIndex, bool checkElement);

// The records and owners by number; null when the numbers name nothing.
WindowRecord* GetWindowRecord(int windowIndex);
ElementRecord* GetElementRecord(int windowIndex, int elementIndex);
UiWindow* GetWindowOwner(int windowIndex);

// Delivers one message to one element: its class handler, then the first bound handler
// for the message. Unless forced, hidden and inactive elements get nothing. Returns the
// class handler's result, 0 when nothing was delivered.
int DispatchElementMessage(int windowIndex, int elementIndex, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                           int present, bool force = false);

// How the element's class hears of its removal.
enum class ElementTeardown {
    Message,     // WM_DESTROY: the class releases its timer, images and fonts
    ObjectGone,  // none: the object is being destroyed, and its class part is gone already;
                 // the freed area is composed but left for the next paint to show
};
// Removes one element: ends a press it held, fixes the remembered indexes, deletes its
// tool and access key, stops its timers, tears it down, detaches the object and repaints
// its area.
bool RemoveElement(int windowIndex, int elementId, ElementTeardown teardown = ElementTeardown::Message);
// Corrects a remembered element index before the element at removedIndex is taken out.
void FixIndexAfterRemoval(int& rememberedIndex, int removedIndex);

// Element timers are set on the host window, so the window is known from the message;
// the id carries the element id, which stays put while the element lives (its index
// changes with removals and z-order changes, and the window's index with the registry).
UINT_PTR ElementTimerId(int elementId);
// The element id an element timer names; 0 for any other timer.
int ElementIdFromTimer(UINT_PTR timerId);
