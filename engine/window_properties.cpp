/*
 * Reads and changes a window's settings and passes paint, focus and caption button requests on to
 * its elements. The setters take an optional value and without one just report the present state.
 * Alpha, skin stretch and element fade live in the window's registry record, while frame style,
 * sizing and dragging are fields of the UiWindow itself. Alpha, SkinStretch and, on request,
 * FrameStyle go through Redraw, which paints the elements again with RepaintElements.
 */
#include <cstring>

#include "engine/ui_window.h"
#include "engine/window_registry.h"

void UiWindow::Close()
{
    if (HWND hwnd = Hwnd())
        Destroy(hwnd);
}

void UiWindow::RepaintElements(std::optional<int> elementId, int present)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    const HWND hwnd = record->hwnd;
    if (elementId) {
        const int index = FindElementIndex(windowIndex, *elementId);
        ElementRecord* element = GetElementRecord(windowIndex, index);
        if (IsShown(element))
            DispatchElementMessage(windowIndex, index, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, present);
        return;
    }
    const RectF client = MakeRectF(0, 0, size.cx, size.cy);
    // Index 1 is the bottom of the z-order, so later elements paint over earlier ones. The record
    // is fetched afresh on each pass because a paint handler may change the list.
    for (int i = 1; GetElementRecord(windowIndex, i); ++i) {
        ElementRecord* element = GetElementRecord(windowIndex, i);
        if (IsShown(element) && RectsOverlap(element->rect, client))
            DispatchElementMessage(windowIndex, i, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, present);
    }
}

int UiWindow::Alpha(std::optional<int> value)
{
    WindowRecord* record = Record();
    if (!record)
        return 0;
    // An ordinary window, with alpha -1, ignores the value. Redraw clamps what it draws but not
    // the stored number: 300 is drawn as 255 and still reported as 300.
    if (value && record->alpha != -1) {
        record->alpha = *value;
        Redraw();
    }
    // Redraw runs hooks and element handlers that may change the registry, so the earlier pointer
    // is not used again.
    record = Record();
    return record ? record->alpha : 0;
}

int UiWindow::SkinStretch(std::optional<int> value)
{
    WindowRecord* record = Record();
    if (!record)
        return 0;
    if (value && *value != record->stretchSkin) {
        record->stretchSkin = *value;
        Redraw();
    }
    record = Record();
    return record ? record->stretchSkin : 0;
}

int UiWindow::FrameStyle(std::optional<int> value, bool redraw)
{
    if (value) {
        frameStyle = *value;
        if (redraw)
            Redraw();
    }
    return frameStyle;
}

int UiWindow::CaptionButtonCommand(int buttonKind, int op, intptr_t value)
{
    for (auto& button : captionButtons) {
        if (button->Kind() != buttonKind)
            continue;
        if (op == 1) {
            button->Disabled(value != 0 ? 1 : 0);
        } else if (op == 2 && value) {
            button->TipText(Text(reinterpret_cast<const char*>(value)));
        } else if (op == 3 && value) {
            float r[4];
            // For this op the value is the address of four floats. The casts below cut toward
            // zero, so 12.9 becomes 12.
            std::memcpy(r, reinterpret_cast<const void*>(value), sizeof r);
            button->Move(int(r[0]), int(r[1]), int(r[2]), int(r[3]), true);
        }
        return 0;
    }
    return 0;
}

int UiWindow::CaptionButtonKind(int elementId) const
{
    for (const auto& button : captionButtons)
        if (button->Id() != 0 && button->Id() == elementId)
            return button->Kind();
    return 0;
}

int UiWindow::Resizable(std::optional<int> value)
{
    // Bit 0 asks for a resizable window and is stored inverted: 3 clears fixedSize and 2 sets it.
    if (value)
        fixedSize = (*value & 1) ? 0 : 1;
    return fixedSize ? 0 : 1;
}

int UiWindow::Draggable(std::optional<int> value)
{
    if (value)
        dragFlags = *value;
    return dragFlags;
}

void UiWindow::FocusElement(int elementId)
{
    const int i = FindElementIndex(windowIndex, elementId);
    ElementRecord* record = GetElementRecord(windowIndex, i);
    if (!record || !record->object || record->object->Disabled() == 1 || record->focusable == 0)
        return;
    MoveFocus(record->hostHwnd, i, FocusReason::Program);
}

int UiWindow::ElementFade(std::optional<int> value)
{
    WindowRecord* record = Record();
    if (!record)
        return 0;
    if (value)
        record->elementFade = *value;
    return record->elementFade;
}
