/*
 * Implements the shared behaviour of drawn elements on top of the window registry: an object keeps
 * a window index and an id, and its record is looked up from them when needed. The rectangle is
 * held twice, in rect_ and in the record, and Register and Move write both. Visible changes go out
 * as WM_PAINT dispatches or as a repaint of a window area, while PaintInPlace and StepFade serve
 * the drawing of a look and its fade. Handlers run inside the dispatches, so a record pointer or
 * index taken before one must be fetched again after it.
 */
#include "engine/element.h"

#include "engine/repaint.h"
#include "engine/window_registry.h"
#include "engine/ui_window.h"

UiElement::~UiElement()
{
    // The class's own part is gone by now, so it cannot be sent its teardown; everything
    // else a removal does (the press, the remembered indexes, the tool, the access key,
    // the timer, the repaint) must still happen, or the window goes on pointing at an
    // element that no longer exists.
    if (ElementIndex() > 0)
        RemoveElement(windowIndex_, id_, ElementTeardown::ObjectGone);
}

ElementRecord* UiElement::Record() const
{
    const int index = ElementIndex();
    return index > 0 ? GetElementRecord(windowIndex_, index) : nullptr;
}

// Positions are one-based and shift when elements are removed or reordered, so the position is
// found from the id on each call and not stored. 0 stands for not registered.
int UiElement::ElementIndex() const
{
    const int index = FindElementIndex(windowIndex_, id_);
    // An index whose record holds another object is not this element's.
    if (index > 0 && GetElementRecord(windowIndex_, index)->object != this)
        return 0;
    return index;
}

HWND UiElement::HostWindow() const
{
    ElementRecord* record = Record();
    return record ? record->hostHwnd : nullptr;
}

void UiElement::Register(HWND host, const RectF& rect, int kind, int visible, int focusable, int cursor)
{
    // A second registration would overwrite id_ and leave the first record in the list with no id
    // here to find it by.
    if (id_ != 0)
        return;
    ElementRecord record;
    record.hostHwnd = host;
    record.object = this;
    rect_ = rect;
    record.rect = rect_;
    record.visible = visible;
    record.kind = kind;
    record.focusable = focusable;
    windowIndex_ = AddElementRecord(record, id_);
    active_ = 1;
    tipText_.clear();
    // A zero uId makes the next ShowTip add a tool for the new id, host and rectangle.
    toolInfo_ = TOOLINFOA{};
    cursorId_ = cursor;
}

int UiElement::Disabled(std::optional<int> value)
{
    if (value) {
        disabled_ = *value;
        Redraw();
    }
    return disabled_;
}

// The other three values stay as they are, and an unregistered element ignores the new one. The
// result is truncated toward zero: 10.7 reads as 10.
int UiElement::Left(std::optional<int> value)
{
    if (value)
        Move(*value, std::nullopt, std::nullopt, std::nullopt, true);
    return int(rect_.x);
}

int UiElement::Top(std::optional<int> value)
{
    if (value)
        Move(std::nullopt, *value, std::nullopt, std::nullopt, true);
    return int(rect_.y);
}

int UiElement::Width(std::optional<int> value)
{
    if (value)
        Move(std::nullopt, std::nullopt, *value, std::nullopt, true);
    return int(rect_.width);
}

int UiElement::Height(std::optional<int> value)
{
    if (value)
        Move(std::nullopt, std::nullopt, std::nullopt, *value, true);
    return int(rect_.height);
}

int UiElement::Visible(std::optional<int> value)
{
    const int index = ElementIndex();
    if (index == 0)
        return 0;
    ElementRecord* record = GetElementRecord(windowIndex_, index);
    if (value) {
        // A repeated hide stops here, so it sends no second UIM_HIDDEN. Showing has no such test:
        // each nonzero value sends UIM_SHOWN and paints again.
        if (*value == 0 && !(record->visible & 1))
            return 0;
        record->visible = *value;
        const HWND host = record->hostHwnd;
        if (*value != 0) {
            DispatchElementMessage(windowIndex_, index, host, UIM_SHOWN, 0, 0, 1, true);
            // The index is looked up afresh because a UIM_SHOWN handler can reorder or remove
            // elements.
            DispatchElementMessage(windowIndex_, ElementIndex(), host, WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
        } else {
            DispatchElementMessage(windowIndex_, index, host, UIM_HIDDEN, 0, 0, 1, true);
            RepaintWindowRect(windowIndex_, rect_, 1);
        }
        record = Record();
        if (!record)
            return 0;
    }
    return record->visible;
}

void UiElement::Move(std::optional<int> x, std::optional<int> y, std::optional<int> width, std::optional<int> height,
                     bool redraw)
{
    // Taken before the record changes, because the repaint must cover the place being left.
    const RectF old = rect_;
    const int index = ElementIndex();
    if (index == 0)
        return;
    ElementRecord* record = GetElementRecord(windowIndex_, index);
    if (x)
        record->rect.x = float(*x);
    if (y)
        record->rect.y = float(*y);
    if (width)
        record->rect.width = float(*width);
    if (height)
        record->rect.height = float(*height);
    if (record->rect.width < -GEOMETRY_TOLERANCE)
        record->rect.width = 0;
    if (record->rect.height < -GEOMETRY_TOLERANCE)
        record->rect.height = 0;
    // Copied after the clamping, so that both rectangles agree.
    rect_ = record->rect;
    if (redraw)
        RepaintMovedElement(windowIndex_, index, old);
}

// Works in two passes: the old area is repainted with the element marked invisible, then the
// element paints itself. Moved from x 10 to x 50, it is left out while the area at 10 is redrawn
// and then drawn at 50. A hidden element gets only the first pass. Under inputLock nothing is
// repainted, though Move has already stored the new place.
void RepaintMovedElement(int windowIndex, int elementIndex, const RectF& old)
{
    UiWindow* owner = GetWindowOwner(windowIndex);
    ElementRecord* record = GetElementRecord(windowIndex, elementIndex);
    if (!owner || !record || owner->inputLock)
        return;
    const int wasVisible = record->visible;
    if (wasVisible)
        record->visible = 0;
    const HWND host = record->hostHwnd;
    RepaintWindowRect(windowIndex, old, 1);
    record = GetElementRecord(windowIndex, elementIndex);
    if (wasVisible && record) {
        record->visible = 1;
        DispatchElementMessage(windowIndex, elementIndex, host, WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
    }
}

void UiElement::Redraw()
{
    if (!active_ || windowIndex_ <= 0)
        return;
    const int index = ElementIndex();
    if (index == 0)
        return;
    DispatchElementMessage(windowIndex_, index, HostWindow(), WM_PAINT, 0, PAINT_REASON_NORMAL, 1);
}

void UiElement::SetZOrder(int toTop, bool redraw)
{
    const int index = ElementIndex();
    if (index == 0)
        return;
    WindowRecord* window = GetWindowRecord(windowIndex_);
    auto& elements = window->elements;
    // Copied by value, since the erase destroys the slot. Index 1 is slot 0.
    ElementRecord record = elements[size_t(index) - 1];
    elements.erase(elements.begin() + (index - 1));
    if (toTop == 1) {
        elements.push_back(record);
    } else {
        // The scan passes the caption buttons at the front of the list. With three of them in
        // slots 0 to 2, the record goes into slot 3 and its index becomes 4.
        auto place = elements.begin();
        while (place != elements.end() && place->kind == ELEMENT_KIND_CAPTION_BUTTON)
            ++place;
        elements.insert(place, record);
    }
    if (redraw)
        Redraw();
}

Text UiElement::TipText(std::optional<Text> text, bool showNow)
{
    if (text) {
        tipText_ = *text;
        if (showNow)
            ShowTip(tipText_.c_str());
    }
    return tipText_;
}

bool UiElement::IsFocused() const
{
    UiWindow* owner = GetWindowOwner(windowIndex_);
    if (!owner || owner->focusedIndex < 1)
        return false;
    ElementRecord* record = GetElementRecord(windowIndex_, owner->focusedIndex);
    // Ids are compared, and the test for 0 keeps an unregistered element from matching.
    return record && id_ != 0 && record->id == id_;
}

int UiElement::Focusable(std::optional<int> value)
{
    ElementRecord* record = Record();
    if (!record)
        return 0;
    if (value)
        record->focusable = *value;
    return record->focusable;
}

bool UiElement::Destroy()
{
    if (id_ == 0)
        return true;
    // Cleared first, so code that runs during the removal reads an empty rectangle from this
    // object.
    rect_ = RectF{};
    return RemoveElement(windowIndex_, id_);
}

int UiElement::Cursor(std::optional<int> value)
{
    if (value)
        cursorId_ = *value;
    return cursorId_;
}

Text UiElement::Tag(std::optional<Text> value)
{
    if (value)
        tag_ = *value;
    return tag_;
}

int UiElement::Active(std::optional<int> value)
{
    if (value)
        active_ = *value;
    return active_;
}

void UiElement::BindEvent(UINT message, BoundHandler handler)
{
    for (auto& binding : eventTable_)
        if (binding.first == message) {
            binding.second = std::move(handler);
            return;
        }
    eventTable_.emplace_back(message, std::move(handler));
}

void UiElement::ShowTip(const char* text)
{
    UiWindow* owner = GetWindowOwner(windowIndex_);
    if (!owner || !owner->tooltip || ElementIndex() == 0)
        return;
    const HWND tooltip = owner->tooltip.get();
    // Takes down a tip still on display; for null or empty text that is the whole job.
    SendMessageA(tooltip, TTM_POP, 0, 0);
    if (!text || !*text)
        return;
    // The tool is added once per registration; later calls only change its text.
    if (toolInfo_.uId == 0) {
        SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        toolInfo_ = TOOLINFOA{};
        toolInfo_.cbSize = TTTOOLINFOA_V2_SIZE;
        // With TTF_SUBCLASS the tooltip control watches the host's mouse messages itself, so none
        // need relaying.
        toolInfo_.uFlags = TTF_SUBCLASS;
        toolInfo_.hwnd = HostWindow();
        toolInfo_.uId = UINT_PTR(id_);
        toolInfo_.rect = RectFToRect(rect_);
        toolText_.clear();
        toolInfo_.lpszText = &toolText_[0];
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&toolInfo_));
        SendMessageA(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
        SendMessageA(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    }
    toolText_ = text;
    // The assignment can move the string's buffer, so the pointer is taken anew before the control
    // reads it.
    toolInfo_.lpszText = &toolText_[0];
    SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&toolInfo_));
}

void UiElement::PaintInPlace(int windowIndex, int elementIndex, int present, int& fadeAlpha, int startAlpha,
                             const std::function<void(GpGraphics*, const RectF&)>& draw, Presentation presentation)
{
    const RectF rect = rect_;
    // Needs the old fadeAlpha to finish a running fade, so it must come before the assignment
    // below.
    RestoreElementBackground(windowIndex, elementIndex, rect, fadeAlpha, present);
    fadeAlpha = startAlpha;
    WindowRecord* window = GetWindowRecord(windowIndex);
    if (window && window->composeGraphics)
        draw(window->composeGraphics, rect);
    PresentElement(windowIndex, elementIndex, rect, present, presentation == Presentation::Immediate,
                   presentation == Presentation::Deferred);
}

void UiElement::StepFade(HWND hwnd, UINT_PTR timerId, int windowIndex, int& fadeAlpha)
{
    // The test precedes the step, so the tick that reaches 255 still presents the look, and the
    // next one only stops the timer.
    if (fadeAlpha >= 255) {
        KillTimer(hwnd, timerId);
        fadeAlpha = 0;
        return;
    }
    fadeAlpha += FADE_ALPHA_STEP;
    PresentRect(windowIndex, rect_, fadeAlpha);
}
