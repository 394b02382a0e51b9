// The engine focus and clicks: every focus move and every click of an element goes
// through here, so their side effects and the checks after each callback live in one place.
#include "engine/ui_window.h"
#include "engine/window_registry.h"

FocusEffects FocusEffectsFor(FocusReason reason)
{
    switch (reason) {
    case FocusReason::Press:
        // The press message itself draws the new element; onFocus comes with every press.
        return FocusEffects{false, true, false, true, 0, true, false};
    case FocusReason::Tab:
        return FocusEffects{true, true, true, true, 1, true, false};
    case FocusReason::Program:
        // No callbacks and no system focus: the application asked for it itself.
        return FocusEffects{false, false, true, false, -1, false, true};
    case FocusReason::BackgroundPress:
        return FocusEffects{false, true, false, false, -1, false, false};
    case FocusReason::SystemFocusLost:
        return FocusEffects{false, false, false, false, -1, false, false};
    }
    return FocusEffects{};
}

void MoveSystemFocusTo(HWND hwnd)
{
    HWND focus = GetFocus();
    if (focus == hwnd)
        return;
    if (focus)
        SendMessageA(focus, WM_KILLFOCUS, 0, 0);
    SetFocus(hwnd);
}

bool UiWindow::MoveFocus(HWND hwnd, int newIndex, FocusReason reason)
{
    const FocusEffects effects = FocusEffectsFor(reason);
    const int old = focusedIndex;
    const ElementRecord* oldRecord = GetElementRecord(windowIndex, old);
    const ElementRecord* newRecord = GetElementRecord(windowIndex, newIndex);
    const int oldId = oldRecord ? oldRecord->id : 0;
    const int newId = newRecord ? newRecord->id : 0;
    // The focus is moved before the old element is repainted, so that it is drawn without
    // the focus rectangle.
    focusedIndex = newRecord ? newIndex : 0;
    if (newRecord && effects.focusCue >= 0)
        focusCueVisible = effects.focusCue;
    if (IsShown(oldRecord) && (old != newIndex || effects.repaintOldWhenSame)) {
        DispatchElementMessage(windowIndex, old, hwnd, WM_PAINT, 0, PAINT_REASON_FOCUS_LOST, 1);
        if (!StillSkins(hwnd))
            return false;
        if (effects.blurEvent && !RaiseElementEvent(onBlur, hwnd, FindElementIndex(windowIndex, oldId)))
            return false;
    }
    // Callbacks and repaints may have removed elements: the new one is found by its id.
    const int index = FindElementIndex(windowIndex, newId);
    if (index == 0)
        return true;
    if (effects.repaintNew) {
        DispatchElementMessage(windowIndex, index, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
        if (!StillSkins(hwnd))
            return false;
    }
    if (effects.focusEvent && !RaiseElementEvent(onFocus, hwnd, FindElementIndex(windowIndex, newId)))
        return false;
    if (effects.systemFocus)
        MoveSystemFocusTo(hwnd);
    if (effects.hover)
        hoveredIndex = FindElementIndex(windowIndex, newId);
    return StillSkins(hwnd);
}

bool UiWindow::ClickElement(HWND hwnd, int elementIndex, ClickSource source, LPARAM lParam)
{
    const ElementRecord* record = GetElementRecord(windowIndex, elementIndex);
    if (!record)
        return true;
    const int id = record->id;
    DispatchElementMessage(windowIndex, elementIndex, hwnd, UIM_CLICK, 0, 0, 1);
    if (!StillSkins(hwnd))
        return false;
    if (source == ClickSource::Mouse && iconElement.Id() != 0 && id == iconElement.Id()) {
        OpenSystemMenu(hwnd, lParam);
        if (!StillSkins(hwnd))
            return false;
    }
    int index = FindElementIndex(windowIndex, id);
    if (index == 0)
        return true;
    if (!RaiseElementEvent(onClick, hwnd, index))
        return false;
    index = FindElementIndex(windowIndex, id);
    if (source == ClickSource::Key && index != 0) {
        DispatchElementMessage(windowIndex, index, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
        return StillSkins(hwnd);
    }
    return true;
}
