// The DrawPanel unit's window class: a plain container with its own back colour whose
// children's messages go through the same container handling as a form's.
#include "platform/exception_barrier.h"
#include "platform/form_internal.h"
#include "platform/unit_window_spec.h"
#include "platform/window_class.h"

namespace runtime {

namespace {

// Offers each message to the shared container handling first, then does the panel's own work.
// Messages that arrive while no unit is bound to the window get default handling only.
LRESULT HandlePanelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Unit* unit = UnitWindows().Find(hwnd);
    if (unit && unit->form) {
        LRESULT result = 0;
        if (message != WM_TIMER && HandleUnitMessage(*unit->form, hwnd, message, wParam, lParam, result))
            return result;
        if (message == WM_ERASEBKGND) {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(unit->backBrush.get()));
            // Nonzero says the background is already erased; default handling would use the class
            // brush instead.
            return 1;
        }
        // WM_NCDESTROY is the last message a window gets, so the links between window and unit are
        // cut here. The handle is cleared only if it is still this window's, and default handling
        // still follows.
        if (message == WM_NCDESTROY) {
            RemovePropA(hwnd, UNIT_PROPERTY);
            UnitWindows().Unbind(hwnd);
            if (unit->window == hwnd)
                unit->window = nullptr;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK PanelWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("PanelWindowProc", message,
                                        [&] { return HandlePanelMessage(hwnd, message, wParam, lParam); });
}

}  // namespace

bool RegisterPanelClass()
{
    // Set only on success, so a failed registration is tried again on the next call.
    static bool registered = false;
    if (registered)
        return true;
    WindowClassSpec spec;
    spec.name = DRAW_PANEL_CLASS_NAME;
    // Without this style the panel would receive no double-click messages.
    spec.style = CS_DBLCLKS;
    spec.procedure = PanelWindowProc;
    registered = EnsureWindowClass(spec);
    return registered;
}

}  // namespace runtime
