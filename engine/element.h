// UiElement: the base of the engine's drawn elements. An element owns no window: it is a
// rectangle on a skinned window, registered in that window's element list, drawn into the
// window's back buffers and fed input by the window. The element classes answer through
// OnMessage; the registry reaches it and ShowTip without knowing the class.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdiplus_api.h"

#include "engine/geometry.h"
#include "engine/window_registry.h"
#include "platform/types.h"

// A handler bound to one message of one element; called after the class handler.
using BoundHandler = std::function<void(int windowIndex, int elementIndex, WPARAM wParam, LPARAM lParam, int present)>;

constexpr int CURSOR_DEFAULT = 32512;  // IDC_ARROW: leaves the cursor alone

class UiElement {
public:
    UiElement() = default;
    // An element still registered when its object goes (the program's globals at exit)
    // is removed as UiElement::Destroy removes it, without the class's teardown message.
    virtual ~UiElement();
    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    // Registers on host's skinned window as its topmost element; does nothing when the
    // element is registered already. A host that is not skinned leaves it unregistered.
    void Register(HWND host, const RectF& rect, int kind, int visible = 0, int focusable = 0,
                  int cursor = CURSOR_DEFAULT);

    int WindowIndex() const { return windowIndex_; }
    RectF Rect() const { return rect_; }
    int Id() const { return id_; }
    int Disabled(std::optional<int> value = std::nullopt);
    int Left(std::optional<int> value = std::nullopt);
    int Top(std::optional<int> value = std::nullopt);
    int Width(std::optional<int> value = std::nullopt);
    int Height(std::optional<int> value = std::nullopt);
    int Visible(std::optional<int> value = std::nullopt);
    // Moving an element that was never created does nothing at all.
    void Move(std::optional<int> x, std::optional<int> y = std::nullopt, std::optional<int> width = std::nullopt,
              std::optional<int> height = std::nullopt, bool redraw = true);
    void Redraw();
    // toTop 1: topmost; any other value: just above the caption buttons.
    void SetZOrder(int toTop = 1, bool redraw = true);
    Text TipText(std::optional<Text> text = std::nullopt, bool showNow = false);
    bool IsFocused() const;
    int Focusable(std::optional<int> value = std::nullopt);
    bool Destroy();
    int Cursor(std::optional<int> value = std::nullopt);
    Text Tag(std::optional<Text> value = std::nullopt);
    bool IsCreated() const { return windowIndex_ > 0 && id_ > 0; }
    int Active(std::optional<int> value = std::nullopt);
    void Deactivate() { active_ = 0; }
    void Activate() { active_ = 1; }
    // A second binding of the same message replaces its handler in place.
    void BindEvent(UINT message, BoundHandler handler);
    const std::vector<std::pair<UINT, BoundHandler>>& EventTable() const { return eventTable_; }
    virtual void ShowTip(const char* text);

    // The class's message handler (see the element message protocol in window_registry.h).
    // present 1: draw into the compose buffer and present; 0: compose only.
    virtual int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                          int present) = 0;

    // The host window's handle, or null while not registered.
    HWND HostWindow() const;

    // For the registry only: removal detaches the object; removing an earlier window
    // renumbers the ones after it.
    void DetachFromWindow()
    {
        windowIndex_ = 0;
        id_ = 0;
    }
    void SetWindowIndex(int windowIndex) { windowIndex_ = windowIndex; }
    // The record this element holds in its window, or null.
    ElementRecord* Record() const;
    int ElementIndex() const;

protected:
    // How a freshly drawn look reaches the screen (with present 1).
    enum class Presentation {
        Fade,       // faded in on the element timer when the window has element fades
        Immediate,  // at once, at full strength
        Deferred,   // not at all: the caller presents
    };
    // The element sequence every look goes through: what lies under the element is
    // restored (finishing a fade still running from fadeAlpha), fadeAlpha becomes the
    // look's startAlpha, draw puts the look into the compose buffer, and the area is
    // presented. With present 0 only draw runs, into a compose buffer the caller prepared.
    void PaintInPlace(int windowIndex, int elementIndex, int present, int& fadeAlpha, int startAlpha,
                      const std::function<void(Gdiplus::GpGraphics* graphics, const RectF& rect)>& draw,
                      Presentation presentation = Presentation::Fade);
    // One tick of the element fade: the look is blended in one step further, and the tick
    // after full strength stops the timer and ends the fade (fadeAlpha 0).
    void StepFade(HWND hwnd, UINT_PTR timerId, int windowIndex, int& fadeAlpha);

private:
    int disabled_ = 0;
    int windowIndex_ = 0;
    int id_ = 0;
    Text tipText_;
    int cursorId_ = 0;
    Text tag_;
    RectF rect_;
    int active_ = 0;
    TOOLINFOA toolInfo_{};
    Text toolText_;  // the text toolInfo_ points at
    std::vector<std::pair<UINT, BoundHandler>> eventTable_;
};

// Repaints the place an element left, then the element at its new place.
void RepaintMovedElement(int windowIndex, int elementIndex, const RectF& old);
