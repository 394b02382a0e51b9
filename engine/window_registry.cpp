#include "engine/window_registry.h"

#include <windows.h>
#include <commctrl.h>

#include "engine/element.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

std::vector<WindowRecord>& WindowRegistry = *new std::vector<WindowRecord>;

namespace {
// The low word of an element timer id tells it from other timers of the window.
constexpr UINT_PTR ELEMENT_TIMER_TAG = 0x7E1E;
}  // namespace

UINT_PTR ElementTimerId(int elementId)
{
    // Element id 5 gives 0x57E1E. Just the low 16 bits of the id are kept, so an id must lie
    // within 1 to 65535 to come back unchanged from ElementIdFromTimer.
    return UINT_PTR(UINT(elementId & 0xFFFF) << 16) | ELEMENT_TIMER_TAG;
}

int ElementIdFromTimer(UINT_PTR timerId)
{
    // The fade timer, 444660 or 0x6C8F4, has the low word 0xC8F4 and so gives 0. Ids wider than 32
    // bits cannot come from ElementTimerId and are refused too.
    if ((timerId & 0xFFFF) != ELEMENT_TIMER_TAG || timerId > 0xFFFFFFFFu)
        return 0;
    return int((timerId >> 16) & 0xFFFF);
}

int FindWindowIndex(HWND hwnd)
{
    // A record's handle is null until it is set, so a null search could otherwise match such a
    // record.
    if (!hwnd)
        return 0;
    for (size_t i = 0; i < WindowRegistry.size(); ++i)
        if (WindowRegistry[i].hwnd == hwnd)
            return int(i) + 1;
    return 0;
}

WindowRecord* GetWindowRecord(int windowIndex)
{
    if (windowIndex < 1 || size_t(windowIndex) > WindowRegistry.size())
        return nullptr;
    return &WindowRegistry[size_t(windowIndex) - 1];
}

ElementRecord* GetElementRecord(int windowIndex, int elementIndex)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window || elementIndex < 1 || size_t(elementIndex) > window->elements.size())
        return nullptr;
    return &window->elements[size_t(elementIndex) - 1];
}

UiWindow* GetWindowOwner(int windowIndex)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    return window ? window->owner : nullptr;
}

int FindElementIndex(int windowIndex, int elementId)
{
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (!window || elementId == 0)
        return 0;
    for (size_t i = 0; i < window->elements.size(); ++i)
        if (window->elements[i].id == elementId)
            return int(i) + 1;
    return 0;
}

int FindElementIndexByHwnd(HWND hwnd, int elementId)
{
    return FindElementIndex(FindWindowIndex(hwnd), elementId);
}

int NextFreeElementId(HWND host)
{
    // Takes the lowest unused id: with 1, 2 and 4 in use the answer is 3. For a host that is not
    // registered the first lookup already fails and the answer is 1.
    int id = 1;
    while (FindElementIndexByHwnd(host, id) != 0)
        ++id;
    return id;
}

bool IsValidElementIndex(int windowIndex, int elementIndex, bool checkElement)
{
    if (!GetWindowRecord(windowIndex))
        return false;
    return !checkElement || GetElementRecord(windowIndex, elementIndex) != nullptr;
}

int AddElementRecord(ElementRecord& record, int& elementId)
{
    // The caller's record receives the id even when the host turns out to be unknown; elementId is
    // written just on success.
    record.id = NextFreeElementId(record.hostHwnd);
    const int windowIndex = FindWindowIndex(record.hostHwnd);
    if (windowIndex == 0)
        return 0;
    GetWindowRecord(windowIndex)->elements.push_back(record);
    elementId = record.id;
    return windowIndex;
}

int DispatchElementMessage(int windowIndex, int elementIndex, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                           int present, bool force)
{
    ElementRecord* record = GetElementRecord(windowIndex, elementIndex);
    if (!record || !record->object)
        return 0;
    UiElement* element = record->object;
    if (!force && (!IsShown(record) || !element->Active()))
        return 0;
    const int result = element->OnMessage(hwnd, msg, wParam, lParam, windowIndex, elementIndex, present);
    // The class handler may have changed the table (or removed the element); read it afresh.
    for (const auto& binding : element->EventTable())
        if (binding.first == msg) {
            // The handler is copied because running it may change the table that holds the
            // original. The loop must then end at once, as its iterators may no longer be valid.
            BoundHandler handler = binding.second;
            if (handler)
                handler(windowIndex, elementIndex, wParam, lParam, present);
            break;
        }
    return result;
}

void FixIndexAfterRemoval(int& rememberedIndex, int removedIndex)
{
    if (rememberedIndex == 0 || rememberedIndex < removedIndex)
        return;
    // When element 3 goes, a remembered 5 becomes 4, a remembered 3 becomes 0 for none, and a
    // remembered 2 has already been left alone above.
    rememberedIndex = rememberedIndex == removedIndex ? 0 : rememberedIndex - 1;
}

bool RemoveElement(int windowIndex, int elementId, ElementTeardown teardown)
{
    const int index = FindElementIndex(windowIndex, elementId);
    if (index < 1)
        return false;
    WindowRecord* window = GetWindowRecord(windowIndex);
    UiWindow* owner = window->owner;
    const HWND hwnd = window->hwnd;
    if (owner) {
        if (owner->mouseCaptured) {
            owner->mouseCaptured = 0;
            owner->pressedIndex = 0;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        FixIndexAfterRemoval(owner->focusedIndex, index);
        FixIndexAfterRemoval(owner->hoveredIndex, index);
        FixIndexAfterRemoval(owner->pressedIndex, index);
        if (owner->tooltip) {
            TOOLINFOA tool{};
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            tool.hwnd = hwnd;
            tool.uId = UINT_PTR(elementId);
            SendMessageA(owner->tooltip.get(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    // Nor its access key: ids are given again, and a later element would answer to it.
    if (owner)
        owner->SetAccessKey(elementId, 0);
    // A running fade or frame timer must not outlive its element: the id may soon name another.
    KillTimer(hwnd, ElementTimerId(elementId));
    // Every element gets its teardown, hidden and inactive ones too: they hold timers,
    // images and fonts all the same.
    if (teardown == ElementTeardown::Message)
        DispatchElementMessage(windowIndex, index, hwnd, WM_DESTROY, 0, 0, 1, true);
    // The handler may have run engine operations; find the element again by its id.
    const int current = FindElementIndex(windowIndex, elementId);
    if (current < 1)
        return true;
    window = GetWindowRecord(windowIndex);
    ElementRecord& record = window->elements[size_t(current) - 1];
    if (record.object)
        record.object->DetachFromWindow();
    const RectF freed = record.rect;
    window->elements.erase(window->elements.begin() + (current - 1));
    // Objects go with the program, as a rule (its globals, at exit): the window's picture
    // is put right, but the screen waits for the next paint rather than showing the
    // elements vanish one by one on the way out.
    RepaintWindowRect(windowIndex, freed, teardown == ElementTeardown::Message ? 1 : 0);
    return true;
}
