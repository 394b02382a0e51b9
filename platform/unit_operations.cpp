// Operations on units by reference: their windows, focus and Z order, copies of web
// views, destroying copies, and popup menus.
#include "platform/runtime_state.h"

using namespace runtime;

// Unit id 0 stands for the form itself. The result is null for a form that is not loaded, an
// unknown unit, and a unit without a window such as a timer or menu.
HWND UnitWindowHandle(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (!form)
        return nullptr;
    if (ref.unitId == 0)
        return form->window;
    Unit* unit = form->FindUnit(ref.unitId);
    return unit ? unit->window : nullptr;
}

bool SetUnitFocus(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (!form)
        return false;
    if (ref.unitId == 0) {
        SetForegroundWindow(form->window);
        // SetFocus returns the window that had the focus before, which is null if none had it,
        // even on success. The second test settles that case.
        return SetFocus(form->window) != nullptr || GetFocus() == form->window;
    }
    Unit* unit = form->FindUnit(ref.unitId);
    if (!unit || !unit->window)
        return false;
    // A web view takes the focus through its own object, and success is reported without checking
    // where the focus went.
    if (unit->webView) {
        unit->webView->Focus();
        return true;
    }
    SetFocus(unit->window);
    return GetFocus() == unit->window;
}

bool SetUnitZOrder(UnitRef ref, int position)
{
    HWND hwnd = UnitWindowHandle(ref);
    if (!hwnd)
        return false;
    // Any nonzero position brings the window to the top of its siblings; 0 sends it to the bottom.
    return SetWindowPos(hwnd, position ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
}

// Works only for an HTML viewer whose web view exists. The copy shares the original's stored data
// and container and starts at its present rectangle; target is written only on success.
bool CopyUnit(UnitRef source, UnitRef& target)
{
    Form* form = LoadedForm(source.formId);
    if (!form)
        return false;
    Unit* original = form->FindUnit(source.unitId);
    if (!original || original->kind != UnitKind::HtmlViewer || !original->webView)
        return false;
    auto copy = std::make_unique<Unit>();
    copy->form = form;
    copy->data = original->data;
    // The counter moves on even if the creation below fails, so a failed copy leaves a gap in the
    // ids.
    copy->id = form->nextCopyId++;
    copy->kind = original->kind;
    copy->copied = true;
    if (!CreateHtmlViewer(*copy, original->container, UnitRect(*original)))
        return false;
    target = UnitRef{form->data->id, copy->id};
    form->units.push_back(std::move(copy));
    return true;
}

// For a form this only requests the unload. Of the units, only those made by CopyUnit can be
// destroyed; units from the form's stored data are refused.
bool DestroyUnit(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (!form)
        return false;
    if (ref.unitId == 0) {
        RequestUnload(*form);
        return true;
    }
    auto& units = form->units;
    for (auto it = units.begin(); it != units.end(); ++it) {
        Unit& unit = **it;
        if (unit.id != ref.unitId)
            continue;
        if (!unit.copied)
            return false;
        // sources is searched for this unit because erasing it would free an object that code
        // further up the call stack still uses.
        bool raising = false;
        for (const UnitRef& source : State().sources)
            raising = raising || source == ref;
        if (raising) {
            // Its own event is still on the stack: hide it now, free it with the form.
            if (unit.window)
                ShowWindow(unit.window, SW_HIDE);
            // With id 0 the unit can no longer be reached: that id in a reference means the form,
            // and lookups by the old id no longer match.
            unit.id = 0;
            return true;
        }
        units.erase(it);
        return true;
    }
    return false;
}

bool PopupMenu(UnitRef formRef, UnitRef menuRef)
{
    Form* form = LoadedForm(formRef.formId);
    if (!form || menuRef.formId != formRef.formId)
        return false;
    Unit* menu = form->FindUnit(menuRef.unitId);
    if (!menu || menu->kind != UnitKind::Menu || !menu->menu)
        return false;
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(form->window);
    // No TPM_RETURNCMD is given, so the choice reaches the form's window as WM_COMMAND and the
    // result only tells whether the menu was shown.
    BOOL shown = TrackPopupMenu(menu->menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                                form->window, nullptr);
    // The empty message forces a switch back to this window's queue, the documented companion of
    // SetForegroundWindow that keeps the next popup from closing at once.
    PostMessageA(form->window, WM_NULL, 0, 0);
    return shown != FALSE;
}
