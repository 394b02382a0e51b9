// Loading a form from the forms block: its window, pictures and units, the created,
// moved and resized events, the show, and for a modal form its own message loop; and
// unloading it again.
#include <algorithm>

#include "platform/runtime_state.h"

using namespace runtime;

namespace {

// Centres a window on the primary screen. One larger than the screen gets a negative start: 2000
// pixels wide on a 1920 pixel screen gives x = -40, so both sides are cut equally.
void CentreOnScreen(int width, int height, int& x, int& y)
{
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
}

void LoadPicturesOfForm(Form& form)
{
    const FormData& data = *form.data;
    if (!data.icon.empty()) {
        ByteSet bytes = PictureBytes(data.icon);
        form.bigIcon = DecodeIcon(bytes, GetSystemMetrics(SM_CXICON));
        form.smallIcon = DecodeIcon(bytes, GetSystemMetrics(SM_CXSMICON));
        // The window only borrows the icon, so the Form keeps the handle for as long as the window
        // may draw it.
        if (form.bigIcon)
            SendMessageA(form.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(form.bigIcon.get()));
        if (form.smallIcon)
            SendMessageA(form.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(form.smallIcon.get()));
    }
    if (!data.background.empty())
        form.background = DecodePictureBitmap(PictureBytes(data.background), GetSysColor(COLOR_BTNFACE));
}

}  // namespace

bool LoadStartForm(UnitRef form)
{
    return LoadForm(form, UnitRef{}, false);
}

bool LoadForm(UnitRef formRef, UnitRef owner, bool modal)
{
    StartFormRuntime();
    FreeUnloadedForms();
    const FormData* data = StoredForm(formRef.formId);
    if (!data || formRef.unitId != 0)
        return false;

    // A form is loaded at most once. Loading it again restores or shows the existing window,
    // brings it forward and returns at once, whatever owner or modal was passed.
    if (Form* loaded = LoadedForm(data->id)) {
        HWND hwnd = loaded->window;
        if (IsIconic(hwnd))
            ShowWindow(hwnd, SW_RESTORE);
        else if (!IsWindowVisible(hwnd))
            ShowWindow(hwnd, SW_SHOW);
        BringWindowToTop(hwnd);
        SetForegroundWindow(hwnd);
        return true;
    }

    HWND ownerWindow = nullptr;
    if (owner.formId != 0)
        ownerWindow = RequireForm(owner)->window;

    Text className = RegisterFormClass(*data);
    if (className.empty())
        return false;

    // WS_VISIBLE is left out: the window stays hidden while its units are created and its first
    // events run.
    DWORD style = WS_CLIPCHILDREN;
    switch (data->border) {
    case FormBorder::None:
        style |= WS_POPUP | WS_SYSMENU;
        break;
    case FormBorder::FixedSingle:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        break;
    case FormBorder::Sizable:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        break;
    }
    if (data->minMaxBoxes)
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

    auto owned = std::make_unique<Form>();
    Form* form = owned.get();
    form->data = data;
    form->backColour = data->backColour ? *data->backColour : GetSysColor(COLOR_BTNFACE);
    State().loaded.push_back(std::move(owned));

    // Held to the end, the modal loop included: the record behind form is not freed, and an unload
    // asked for meanwhile goes through a posted message.
    DispatchScope scope;
    int x = 0, y = 0;
    CentreOnScreen(data->width, data->height, x, y);
    HWND hwnd = CreateWindowExA(0, className.c_str(), data->caption.c_str(), style, x, y, data->width, data->height,
                                ownerWindow, nullptr, GetModuleHandleA(nullptr), form);
    if (!hwnd) {
        auto& loaded = State().loaded;
        loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](auto& f) { return f.get() == form; }),
                     loaded.end());
        return false;
    }
    // Pictures come first because ApplyBackground builds its brush from the decoded background.
    LoadPicturesOfForm(*form);
    ApplyBackground(*form);
    CreateUnits(*form);

    form->showWithOwner = ownerWindow && !IsWindowVisible(ownerWindow);
    // Each event only while the window still exists: a handler may end or unload it.
    form->eventsLive = true;
    RaiseEvent(*form, 0, WINDOW_EVENT_CREATED);
    if (LoadedForm(data->id) == form)
        RaiseEvent(*form, 0, WINDOW_EVENT_MOVED);
    if (LoadedForm(data->id) == form)
        RaiseEvent(*form, 0, WINDOW_EVENT_RESIZED);
    // A handler that closed the form again still leaves this a successful load.
    if (LoadedForm(data->id) != form)
        return true;
    // The owner's visibility is asked again because one of the handlers above may have shown it.
    if (form->showWithOwner && !IsWindowVisible(ownerWindow))
        return true;
    form->showWithOwner = false;
    if (!IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_SHOW);

    if (modal) {
        if (ownerWindow)
            EnableWindow(ownerWindow, FALSE);
        MSG msg;
        while (LoadedForm(data->id) == form) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                // WM_QUIT is posted again so that the loop outside this one ends too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (got < 0)
                break;
            DispatchLoopMessage(msg);
        }
        // The owner may have been destroyed while the modal form was open.
        if (ownerWindow && IsWindow(ownerWindow)) {
            EnableWindow(ownerWindow, TRUE);
            SetActiveWindow(ownerWindow);
        }
    }
    return true;
}

bool UnloadForm(UnitRef formRef)
{
    Form* form = LoadedForm(formRef.formId);
    if (!form || formRef.unitId != 0)
        return false;
    // True means the unload was accepted; with a handler running, the form stays loaded until the
    // posted message arrives.
    RequestUnload(*form);
    return true;
}

bool IsFormLoaded(UnitRef form)
{
    // Stays true until WM_NCDESTROY takes the form off the loaded list.
    return LoadedForm(form.formId) != nullptr;
}
