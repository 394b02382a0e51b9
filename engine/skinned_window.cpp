#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <commctrl.h>

#include "engine/caption_layout.h"
#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"
#include "platform/window_bindings.h"
#include "platform/window_text.h"

namespace {

// The objects bound to windows, as the window property "addr_wnd" names them, kept in
// memory as well: the window procedure finds its object on every message.
WindowBindings<UiWindow>& BoundWindows()
{
    static WindowBindings<UiWindow> bound;
    return bound;
}

// The record points at the buffers the object owns; a rebuilt buffer has a new graphics.
void SyncRecord(UiWindow& window, WindowRecord& record)
{
    record.windowDc = window.windowDc.get();
    record.composeDc = window.composeBuffer.Dc();
    record.composeGraphics = window.composeBuffer.Graphics();
    record.backgroundDc = window.backgroundBuffer.Dc();
    record.backgroundGraphics = window.backgroundBuffer.Graphics();
    record.layeredDc = window.layeredBuffer.Dc();
    record.layeredGraphics = window.layeredBuffer.Graphics();
}

}  // namespace

UiWindow::~UiWindow()
{
    if (IsSkinned()) {
        const HWND hwnd = Hwnd();
        if (hwnd && IsWindow(hwnd))
            Destroy(hwnd);
        else if (Record())
            // The window went without its WM_DESTROY reaching us: drop the record quietly.
            WindowRegistry.erase(WindowRegistry.begin() + (windowIndex - 1));
    }
    // Destroy unbinds by handle; this also removes a binding left behind when the window has
    // already gone.
    BoundWindows().UnbindObject(this);
}

// The owner test catches an outdated index: Destroy leaves windowIndex as it was, and another
// window's record may have moved into that place.
WindowRecord* UiWindow::Record() const
{
    WindowRecord* record = GetWindowRecord(windowIndex);
    return record && record->owner == this ? record : nullptr;
}

HWND UiWindow::Hwnd() const
{
    WindowRecord* record = Record();
    return record ? record->hwnd : nullptr;
}

UiWindow* FindUiWindow(HWND hwnd)
{
    return hwnd ? BoundWindows().Find(hwnd) : nullptr;
}

POINT BackColourSamplePoint(int width, int height)
{
    return POINT{width * 85 / 100, height * 85 / 100};
}

void UiWindow::LoadSkin(const ByteSet& bytes)
{
    skinImage.LoadFromBytes(bytes);
    SampleSkinBackColour();
    skinImage.ConvertToPremultiplied();
}

void UiWindow::SampleSkinBackColour()
{
    const POINT sample = BackColourSamplePoint(skinImage.Width(), skinImage.Height());
    skinBackColour = ArgbToColorRef(skinImage.GetPixel(sample.x, sample.y));
}

bool UiWindow::Create(HWND hwnd, const ByteSet& skinBytes, std::optional<COLORREF> backColorArg,
                      std::optional<int> captionStyleArg, int alpha, int stretchSkin, int frameStyleArg,
                      int elementFade, int fixedSizeArg, int dragFlagsArg, int fadeSkinEdgesArg, RECT nineGridCenterArg)
{
    // Skinning twice would chain the engine's procedure to itself and leave two records.
    if (!hwnd || !IsWindow(hwnd) || IsSkinned() || FindWindowIndex(hwnd) != 0 || GetPropA(hwnd, WINDOW_OBJECT_PROPERTY))
        return false;
    LoadSkin(skinBytes);
    const COLORREF colour = backColorArg.value_or(skinBackColour);
    int style = captionStyleArg.value_or(0);
    if (!captionStyleArg || style != 0) {
        AddWindowStyle(hwnd, WS_SYSMENU);
        if (!captionStyleArg || (style & CAPTION_DEFAULTS)) {
            style |= CAPTION_ICON | CAPTION_TEXT | CAPTION_CLOSE;
            const LONG windowStyle = GetWindowLongA(hwnd, GWL_STYLE);
            if (windowStyle & WS_MAXIMIZEBOX)
                style |= CAPTION_MAXIMIZE;
            if (windowStyle & WS_MINIMIZEBOX)
                style |= CAPTION_MINIMIZE;
        }
    }
    const LONG windowStyle = GetWindowLongA(hwnd, GWL_STYLE);
    if (fixedSizeArg && (windowStyle & WS_THICKFRAME))
        SetWindowLongA(hwnd, GWL_STYLE, windowStyle & ~WS_THICKFRAME);
    else if (!fixedSizeArg && !(windowStyle & WS_THICKFRAME))
        SetWindowLongA(hwnd, GWL_STYLE, windowStyle | WS_THICKFRAME);
    captionStyle = style;
    backColor = colour;
    fixedSize = fixedSizeArg;
    dragFlags = dragFlagsArg;
    fadeSkinEdges = fadeSkinEdgesArg;
    frameStyle = frameStyleArg;
    if (frameStyleArg == FRAME_SKIN)
        nineGridCenter = nineGridCenterArg;
    Initialise(hwnd, stretchSkin, elementFade, alpha);
    tooltip.reset(
        CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    return true;
}

void UiWindow::Initialise(HWND hwnd, int stretchSkin, int elementFade, int alpha)
{
    WindowRegistry.emplace_back();
    // The new record is the last one, so the size is its 1-based index; the first window gets 1.
    // AttachHwnd needs this index to set the record's owner.
    windowIndex = int(WindowRegistry.size());
    WindowRecord* record = &WindowRegistry.back();
    record->hwnd = hwnd;
    record->stretchSkin = stretchSkin;
    record->elementFade = elementFade;
    record->alpha = alpha;
    AttachHwnd(hwnd);
    GetWindowRect(hwnd, &record->rect);
    size = SIZE{record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    windowDc = WindowDc(hwnd);
    // Sized for the largest window the user can drag to, which is why OnSize rebuilds the other
    // buffers but not this one.
    composeBuffer.Create(windowDc.get(), GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK));
    backgroundBuffer.Create(windowDc.get(), size.cx, size.cy);
    if (alpha != -1) {
        layeredBuffer.Create(windowDc.get(), size.cx, size.cy);
        AddWindowStyle(hwnd, WS_EX_LAYERED, true);
    }
    SyncRecord(*this, *record);
    // Done once the binding and buffers exist, because messages may reach the new procedure at
    // once. The old procedure is kept for Destroy to put back.
    prevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiWindow::WndProc)));
    if (captionStyle != 0) {
        const std::vector<int> kinds = CaptionButtonKinds(captionStyle);
        const CaptionRow row = CaptionRowLayout(size.cx, FrameMargin(hwnd), captionStyle, kinds);
        captionButtons.clear();
        for (size_t i = 0; i < kinds.size(); ++i) {
            const RectF& r = row.buttons[i];
            // Held by pointer so that a button keeps its address when the vector grows; element
            // records refer to their objects by address.
            captionButtons.push_back(std::make_unique<UiCaptionButton>());
            captionButtons.back()->Create(hwnd, int(r.x), int(r.y), int(r.width), int(r.height), kinds[i]);
        }
        if (captionStyle & CAPTION_ICON)
            iconElement.Create(hwnd, int(row.icon.x), int(row.icon.y), 16, 16, ByteSet());
        systemMenu = GetSystemMenu(hwnd, FALSE);
    }
    Redraw();
}

WNDPROC UiWindow::AttachHwnd(HWND hwnd)
{
    SetPropA(hwnd, WINDOW_OBJECT_PROPERTY, this);
    BoundWindows().Bind(hwnd, this);
    if (WindowRecord* record = GetWindowRecord(windowIndex))
        record->owner = this;
    return &UiWindow::WndProc;
}

// The background keeps the larger value of each side: going from 800 by 600 to 1000 by 500 gives a
// buffer of 1000 by 600.
void UiWindow::OnSize(HWND hwnd, int cx, int cy)
{
    // A minimised window reports 0 by 0; the buffers and the last size are kept for its return.
    if (cx == 0 && cy == 0)
        return;
    WindowRecord* record = Record();
    if (!record)
        return;
    size = SIZE{cx, cy};
    // The background only grows: a window that is dragged larger and smaller again keeps
    // one buffer, and its pages stay mapped, where a new DIB costs its first write anew.
    if (cx > backgroundBuffer.Width() || cy > backgroundBuffer.Height())
        backgroundBuffer.Create(windowDc.get(), std::max(cx, backgroundBuffer.Width()),
                                std::max(cy, backgroundBuffer.Height()));
    if (record->alpha != -1)
        layeredBuffer.Create(windowDc.get(), cx, cy);
    // Must come before the callback and the redraw, since the record still names the handles of
    // the replaced buffers.
    SyncRecord(*this, *record);
    if (onSize)
        onSize(hwnd, cx, cy);
    Redraw(nullptr, backColor);
}

void UiWindow::Destroy(HWND hwnd)
{
    if (!prevWndProc)
        return;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevWndProc));
    focusCueVisible = 0;
    RemovePropA(hwnd, WINDOW_OBJECT_PROPERTY);
    BoundWindows().Unbind(hwnd);
    accessKeys.clear();
    hoveredIndex = 0;
    focusedIndex = 0;
    if (mouseCaptured) {
        mouseCaptured = 0;
        pressedIndex = 0;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    KillTimer(hwnd, UI_FADE_TIMER_ID);
    KillTimer(hwnd, POINTER_CHECK_TIMER_ID);
    pointerWatched = 0;
    // The skin is going: repainting each freed element rectangle on the way out would only
    // compose pictures nobody sees.
    inputLock = 1;
    for (;;) {
        WindowRecord* record = GetWindowRecord(windowIndex);
        if (!record || record->hwnd != hwnd || record->elements.empty())
            break;
        const int lastId = record->elements.back().id;
        if (!RemoveElement(windowIndex, lastId))
            break;
    }
    WindowRecord* record = GetWindowRecord(windowIndex);
    if (record && record->hwnd == hwnd) {
        WindowRegistry.erase(WindowRegistry.begin() + (windowIndex - 1));
        for (int w = int(WindowRegistry.size()); w >= 1; --w) {
            WindowRecord& later = WindowRegistry[size_t(w) - 1];
            for (ElementRecord& element : later.elements)
                if (element.object)
                    element.object->SetWindowIndex(w);
            if (later.owner)
                later.owner->windowIndex = w;
        }
    }
    tooltip.reset();
    skinImage.Dispose();
    skinPixels.Reset();
    captionLayer.Reset();
    captionIcon.Dispose();
    captionIconSource = nullptr;
    layeredBuffer.Release();
    backgroundBuffer.Release();
    composeBuffer.Release();
    windowDc.reset();
    appliedShape = WindowShape{};
    inputLock = 0;
    fadeAlpha = 0;
    prevWndProc = nullptr;
}

// False means that the callback ended the skin and the caller must stop using the window's state.
// Without a callback or an element nothing ran, so the result is true.
bool UiWindow::RaiseElementEvent(const ElementEvent& event, HWND hwnd, int elementIndex) const
{
    if (!event)
        return true;
    ElementRecord* record = GetElementRecord(windowIndex, elementIndex);
    if (!record)
        return true;
    // A copy: the callback may replace the very callback that is running.
    const ElementEvent call = event;
    call(hwnd, record->id, record->object, record->kind);
    return StillSkins(hwnd);
}

void UiWindow::EndPress(HWND hwnd)
{
    if (!mouseCaptured)
        return;
    // The index is saved and the press state cleared before the paint message, so that the element
    // draws itself as released.
    const int pressed = pressedIndex;
    mouseCaptured = 0;
    pressedIndex = 0;
    DispatchElementMessage(windowIndex, pressed, hwnd, WM_PAINT, 0, PAINT_REASON_MOUSE_LEFT, 1);
}

void AddWindowStyle(HWND hwnd, LONG bits, bool extended)
{
    const int which = extended ? GWL_EXSTYLE : GWL_STYLE;
    const LONG style = GetWindowLongA(hwnd, which);
    // One bit that is already set is enough to return, so this suits a single style bit per call,
    // as with WS_SYSMENU and WS_EX_LAYERED.
    if (style & bits)
        return;
    SetWindowLongA(hwnd, which, style | bits);
}

// Tries the window's small icon, then its big one, then the class icon; null if there is none. The
// handle stays with its owner, so the caller must not destroy it.
HICON GetWindowIcon(HWND hwnd)
{
    HICON icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON));
    return icon;
}

Text GetWindowTextString(HWND hwnd)
{
    return ReadWindowText(hwnd);
}

void SetRoundWindowRegion(HWND hwnd, int width, int height, int margin, int corner)
{
    // The region ends short of the right and bottom coordinates it is given, hence the + 1: a
    // width of 400 with margin 5 passes 396. The value corner is the full width and height of the
    // corner ellipse, not its radius.
    UniqueGdiObject region(CreateRoundRectRgn(margin, margin, width - margin + 1, height - margin + 1, corner, corner));
    // From a successful SetWindowRgn on, the window owns the region.
    if (region && SetWindowRgn(hwnd, static_cast<HRGN>(region.get()), TRUE))
        region.release();
}
