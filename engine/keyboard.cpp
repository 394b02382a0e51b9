/*
 * Routes key messages to the focused element and handles the engine's own keys: Tab, Enter, Space
 * and the access keys. For an ordinary key the application's hook comes first and may end the
 * handling; what it lets through goes on to the element. Hooks and clicks can remove elements or
 * end the window's skinning, so the code remembers an element's id, looks its index up again and
 * asks StillSkins before going on. Tab moves the focus on release, not on press.
 */
#include <cctype>

#include "engine/ui_window.h"
#include "engine/window_registry.h"

namespace {

bool CtrlHeld()
{
    // The high bit of the key state means the key is down, which makes the short negative.
    return GetKeyState(VK_CONTROL) < 0;
}

}  // namespace

int UiWindow::OnKeyDown(HWND hwnd, int key, LPARAM lParam)
{
    ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
    if (!focused)
        return 0;
    const int id = focused->id;
    if (keyDownHook) {
        // The hook is called through a local, so it may replace keyDownHook while it runs without
        // disturbing this call.
        const KeyHook hook = keyDownHook;
        const int r = hook(hwnd, id, key, lParam);
        // -1 lets the engine carry on; any other value is the final answer and the element never
        // sees the key.
        if (r != -1 || !StillSkins(hwnd))
            return r;
    }
    // Hooks, clicks and the element's own handling may remove elements: follow the id.
    auto index = [&] { return FindElementIndex(windowIndex, id); };
    focused = GetElementRecord(windowIndex, index());
    if (!focused)
        return 0;
    if (focused->kind == ELEMENT_KIND_EDIT) {
        // These keys reach the edit element as WM_CHAR carrying a key code, and UI_INPUT_MARK in
        // lParam sets them apart from typed text: VK_DELETE is 0x2E, the same number as a typed
        // full stop.
        if (CtrlHeld() && (key == 'A' || key == 'C' || key == 'V' || key == 'X'))
            DispatchElementMessage(windowIndex, index(), hwnd, WM_CHAR, key, UI_INPUT_MARK, 1);
        if (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE) {
            if (!StillSkins(hwnd))
                return 0;
            DispatchElementMessage(windowIndex, index(), hwnd, WM_CHAR, key, UI_INPUT_MARK, 1);
        }
    } else if (key == VK_TAB && CtrlHeld() && focused->kind == ELEMENT_KIND_CTRL_TAB) {
        DispatchElementMessage(windowIndex, index(), hwnd, UIM_CTRL_TAB, 0, 0, 1);
    } else if ((key == VK_RETURN || key == VK_SPACE) && IsShown(focused) && focused->object &&
               !focused->object->Disabled()) {
        if (!ClickElement(hwnd, index(), ClickSource::Key))
            return 0;
    }
    if (!StillSkins(hwnd))
        return 0;
    return DispatchElementMessage(windowIndex, index(), hwnd, WM_KEYDOWN, key, lParam, 1);
}

void UiWindow::OnKeyUp(HWND hwnd, int key, LPARAM lParam)
{
    if (key == VK_TAB) {
        if (CtrlHeld())
            return;
        WindowRecord* record = Record();
        if (!record)
            return;
        const int count = int(record->elements.size());
        const int old = focusedIndex;
        int next = 0;
        for (int step = 1; step <= count; ++step) {
            // Indices start at 1 and 0 means no focus. With 5 elements and the focus on 4, the
            // steps try 5, 1, 2, 3 and lastly 4 itself; with no focus they run from 1 to 5.
            const int candidate = old == 0 ? step : (old - 1 + step) % count + 1;
            const ElementRecord& e = record->elements[size_t(candidate) - 1];
            if (IsShown(&e) && e.object && !e.object->Disabled() && e.focusable &&
                e.kind != ELEMENT_KIND_CAPTION_BUTTON && !(iconElement.Id() != 0 && e.id == iconElement.Id())) {
                next = candidate;
                break;
            }
        }
        // When no element qualifies, next is still 0 and MoveFocus clears the focus.
        MoveFocus(hwnd, next, FocusReason::Tab);
        return;
    }
    ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
    if (!focused)
        return;
    const int id = focused->id;
    if (keyUpHook) {
        const KeyHook hook = keyUpHook;
        if (hook(hwnd, id, key, lParam) != -1 || !StillSkins(hwnd))
            return;
    }
    DispatchElementMessage(windowIndex, FindElementIndex(windowIndex, id), hwnd, WM_KEYUP, key, lParam, 1);
}

int UiWindow::OnChar(HWND hwnd, int ch, LPARAM lParam)
{
    ElementRecord* focused = GetElementRecord(windowIndex, focusedIndex);
    if (!focused)
        return 0;
    const int id = focused->id;
    if (charHook) {
        const KeyHook hook = charHook;
        const int r = hook(hwnd, id, ch, lParam);
        if (r != -1 || !StillSkins(hwnd))
            return r;
    }
    return DispatchElementMessage(windowIndex, FindElementIndex(windowIndex, id), hwnd, WM_CHAR, ch, lParam, 1);
}

void UiWindow::OnSysKeyDown(HWND hwnd, int vk)
{
    // The mask keeps the argument within the range toupper accepts.
    const int pressed = std::toupper(vk & 0xFF);
    for (size_t k = 0; k < accessKeys.size(); ++k) {
        const AccessKeyEntry entry = accessKeys[k];
        if (std::toupper(entry.key) != pressed)
            continue;
        const int index = FindElementIndex(windowIndex, entry.elementId);
        ElementRecord* record = GetElementRecord(windowIndex, index);
        // An unusable element does not end the search, so several elements may share a key and the
        // first one shown and enabled gets the click.
        if (!IsShown(record) || !record->object || record->object->Disabled())
            continue;
        ClickElement(hwnd, index, ClickSource::Key);
        // The click may have run callbacks that changed accessKeys, so the loop is left at once.
        return;
    }
}

int UiWindow::SetAccessKey(int elementId, int ch)
{
    // An element has at most one entry: a new key overwrites the old one, and 0 removes it. The
    // result is 0 only when there was nothing to remove.
    auto entry = accessKeys.begin();
    while (entry != accessKeys.end() && entry->elementId != elementId)
        ++entry;
    if (ch == 0) {
        if (entry == accessKeys.end())
            return 0;
        accessKeys.erase(entry);
        return 1;
    }
    if (entry != accessKeys.end())
        entry->key = uint8_t(ch);
    else
        accessKeys.push_back(AccessKeyEntry{uint8_t(ch), elementId});
    return 1;
}
