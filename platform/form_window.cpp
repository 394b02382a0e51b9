// The form's window: its class, its procedure (background, dragging, the window events,
// close and unload), and the unload that waits for running handlers.
#include <utility>
#include <vector>

#include "platform/exception_barrier.h"
#include "platform/runtime_state.h"
#include "platform/window_bindings.h"
#include "platform/window_class.h"

namespace runtime {

namespace {

// A window shown layered without layered attributes is drawn by UpdateLayeredWindow: the
// skinned frame while it fades in.
bool IsFadingIn(HWND window)
{
    DWORD flags = 0;
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) &&
        !GetLayeredWindowAttributes(window, nullptr, nullptr, &flags);
}

// The forms loaded while owner was hidden appear with it, in the order they were loaded,
// as they would have when loaded; the owner stays the active window, as it is when shown.
// An owner that fades in shows them once it is fully there: they would stand alone on
// the desktop while it is still see-through.
void ShowFormsWaitingFor(HWND owner)
{
    if (IsFadingIn(owner))
        return;
    // Collected first: showing a form raises its events, which may load or unload forms.
    std::vector<HWND> waiting;
    for (const auto& form : State().loaded) {
        if (form->showWithOwner && GetWindow(form->window, GW_OWNER) == owner) {
            form->showWithOwner = false;
            waiting.push_back(form->window);
        }
    }
    for (HWND window : waiting)
        if (IsWindow(window))
            ShowWindow(window, SW_SHOW);
    if (!waiting.empty() && IsWindow(owner))
        SetActiveWindow(owner);
}

// Without a window manager, Wine raises a restored window's X window above the windows it
// owns, which stay above it only in the system's own order: they would be drawn but not
// seen. Raised again from the lowest, in the order they had.
void RaiseOwnedWindows(HWND owner)
{
    std::vector<HWND> owned;  // topmost first
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
        if (GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window))
            owned.push_back(window);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

const char* const FORM_CLASS_NAME = "KestowForm";
const char* const FORM_PROPERTY = "kestow_form";

// The form of each form window, read on every message it gets.
WindowBindings<Form>& FormWindows()
{
    static WindowBindings<Form> forms;
    return forms;
}
const UINT WM_KESTOW_UNLOAD = WM_APP + 0x4B0;
const UINT WM_KESTOW_RAISE_OWNED = WM_APP + 0x4B1;

LRESULT HandleFormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* form = static_cast<Form*>(create->lpCreateParams);
        form->window = hwnd;
        SetPropA(hwnd, FORM_PROPERTY, form);
        FormWindows().Bind(hwnd, form);
    }
    Form* form = FormWindows().Find(hwnd);
    if (!form)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    if (HandleUnitMessage(*form, hwnd, message, wParam, lParam, result))
        return result;

    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The tiles start at the client's corner, also when a see-through label has
        // moved the origin to draw the form beneath itself.
        POINT origin = {};
        GetViewportOrgEx(dc, &origin);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
        FillRect(dc, &client, static_cast<HBRUSH>(form->backBrush.get()));
        return 1;
    }
    case WM_NCACTIVATE:
        if (form->data->titleAlwaysActive)
            return DefWindowProcA(hwnd, message, TRUE, lParam);
        break;
    case WM_LBUTTONDOWN:
        // Dragging anywhere moves the form, unless whoever saw the press first kept it
        // (captured) or already finished it (the button is up again).
        if (form->data->dragAnywhere && GetCapture() != hwnd && GetKeyState(VK_LBUTTON) < 0) {
            ReleaseCapture();
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return 0;
        }
        break;
    case WM_STYLECHANGED: {
        // A window that stops being layered gets a new surface under Wine, and only the
        // window itself is painted anew: its units would stay black.
        auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
        if (wParam == static_cast<WPARAM>(GWL_EXSTYLE) && (change->styleOld & ~change->styleNew & WS_EX_LAYERED)) {
            for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            if (IsWindowVisible(hwnd))
                ShowFormsWaitingFor(hwnd);
        }
        break;
    }
    case WM_WINDOWPOSCHANGED: {
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)
            ShowFormsWaitingFor(hwnd);
        // The owned forms go and come back with their owner, however it was minimised or
        // restored. Wine hides and shows them only for the system commands: a restore by
        // ShowWindow (another instance's hand-over) left them hidden, and a minimise by
        // ShowWindow left them on the screen. Only the forms hidden this way come back.
        const bool minimised = IsIconic(hwnd) != FALSE;
        if (minimised != form->minimised) {
            form->minimised = minimised;
            ShowOwnedPopups(hwnd, minimised ? FALSE : TRUE);
            if (!minimised)
                PostMessageA(hwnd, WM_KESTOW_RAISE_OWNED, 0, 0);
        }
        break;
    }
    case WM_MOVE:
        if (form->eventsLive)
            RaiseEvent(*form, 0, WINDOW_EVENT_MOVED);
        return 0;
    case WM_SIZE:
        for (const std::unique_ptr<Unit>& unit : form->units)
            if (unit->container == hwnd)
                KeepEditTextInSight(*unit);
        if (form->eventsLive)
            RaiseEvent(*form, 0, WINDOW_EVENT_RESIZED);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && form->eventsLive && !form->activated) {
            form->activated = true;
            RaiseEvent(*form, 0, WINDOW_EVENT_FIRST_ACTIVATION);
        }
        break;
    case WM_CLOSE: {
        // Other forms read and write the units of a form that must stay: however the
        // request comes, it stays loaded.
        if (!form->data->closable)
            return 0;
        EventResult answer = RaiseEvent(*form, 0, WINDOW_EVENT_MAY_CLOSE);
        if (answer && *answer == 0)
            return 0;
        if (IsWindow(hwnd))
            RequestUnload(*form);
        return 0;
    }
    case WM_KESTOW_RAISE_OWNED:
        RaiseOwnedWindows(hwnd);
        return 0;
    case WM_KESTOW_UNLOAD:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        form->eventsLive = false;
        DestroyUnitWindows(*form);
        break;
    case WM_NCDESTROY: {
        RemovePropA(hwnd, FORM_PROPERTY);
        FormWindows().Unbind(hwnd);
        auto& loaded = State().loaded;
        for (auto it = loaded.begin(); it != loaded.end(); ++it) {
            if (it->get() == form) {
                State().unloaded.push_back(std::move(*it));
                loaded.erase(it);
                break;
            }
        }
        form->window = nullptr;
        if (loaded.empty())
            PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("FormWindowProc", message,
                                        [&] { return HandleFormMessage(hwnd, message, wParam, lParam); });
}

}  // namespace

Text RegisterFormClass(const FormData& form)
{
    WindowClassSpec spec;
    spec.name = form.className.empty() ? Text(FORM_CLASS_NAME) : form.className;
    // CS_DBLCLKS: the skin engine turns double clicks on a form into its own events.
    spec.style = CS_DBLCLKS;
    spec.procedure = FormWindowProc;
    return EnsureWindowClass(spec) ? spec.name : Text();
}

void ApplyBackground(Form& form)
{
    if (form.background) {
        form.backBrush.reset(CreatePatternBrush(static_cast<HBITMAP>(form.background.get())));
        if (form.backBrush)
            return;
    }
    form.backBrush.reset(CreateSolidBrush(form.backColour));
}

void RequestUnload(Form& form)
{
    if (form.busy > 0 || State().dispatchDepth > 0) {
        // Destroying a window from inside its own control's notification leaves the
        // control running on a dead window: unload once the handler has returned.
        if (!form.unloadPosted && PostMessageA(form.window, WM_KESTOW_UNLOAD, 0, 0))
            form.unloadPosted = true;
        return;
    }
    DestroyWindow(form.window);
}

Form* FormOfWindow(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? FormWindows().Find(root) : nullptr;
}

}  // namespace runtime
