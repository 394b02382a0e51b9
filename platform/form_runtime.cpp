/*
 * Runs the program's forms: it parses the stored forms data once, creates a window with units for
 * a form on request, and turns window messages into calls of the application's handlers. The
 * single RuntimeState ties this together. LoadForm puts a Form on the loaded list,
 * HandleFormMessage serves its window, RaiseEvent finds the handler by its bound name, and
 * WM_NCDESTROY moves the record to the unloaded list. While a DispatchScope is open, RequestUnload
 * posts a message instead of destroying, and unloaded records stay in memory, because code on the
 * stack may still point to them.
 */
#include "platform/form_runtime.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/exception_barrier.h"
#include "platform/fatal_error.h"
#include "platform/form_internal.h"
#include "platform/process_startup.h"
#include "platform/resources.h"
#include "platform/window_class.h"
#include "platform/window_text.h"

namespace {

using namespace runtime;

const char* const FORM_CLASS_NAME = "KestowForm";
const char* const FORM_PROPERTY = "kestow_form";
// Posted by RequestUnload, so that a message loop destroys the window and not the call that asked
// for it.
const UINT WM_KESTOW_UNLOAD = WM_APP + 0x4B0;

struct RuntimeState {
    bool started = false;
    // Filled once by StartFormRuntime. Each Form::data points into this vector, so it must not
    // grow or shrink while a form is loaded.
    std::vector<FormData> forms;
    std::map<std::string, EventHandler> handlers;
    std::vector<std::unique_ptr<Form>> loaded;    // in load order
    std::vector<std::unique_ptr<Form>> unloaded;  // freed once no handler can see them
    void (*exitRoutine)() = nullptr;
    bool exitRan = false;
    // One entry for each event whose handler is running, innermost last; DestroyUnit searches it
    // and EventSourceUnit reads its end.
    std::vector<UnitRef> sources;
    // The number of open DispatchScopes: running handlers plus LoadForm calls that have not
    // returned. Only at 0 may unloaded forms be freed.
    int dispatchDepth = 0;
    int loopDepth = 0;
    UniqueGdiObject defaultFont;
};

RuntimeState& State()
{
    // Built on first use, so handlers can be registered even from static initialisers that run
    // before this file's own.
    static RuntimeState state;
    return state;
}

const FormData* StoredForm(uint32_t id)
{
    for (const FormData& form : State().forms)
        if (form.id == id)
            return &form;
    return nullptr;
}

// A form counts as loaded from just before its window is created until WM_NCDESTROY. Callers
// compare the result with a pointer they hold to learn whether a handler has closed that form.
Form* LoadedForm(uint32_t id)
{
    for (auto& form : State().loaded)
        if (form->data->id == id)
            return form.get();
    return nullptr;
}

// Keeps forms that were unloaded inside a handler alive until no handler runs.
struct DispatchScope {
    DispatchScope() { ++State().dispatchDepth; }
    ~DispatchScope() { --State().dispatchDepth; }
};

void FreeUnloadedForms()
{
    if (State().dispatchDepth == 0)
        State().unloaded.clear();
}

// The file name without its directory: "C:\Apps\Tool.exe" gives "Tool.exe". CharNextA steps over
// whole characters, since in a double-byte code page the second byte of a character can equal a
// backslash and would cut the name in the wrong place.
Text ModuleBaseName()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p; p = CharNextA(p))
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterFormClass(const Text& name)
{
    WindowClassSpec spec;
    spec.name = name;
    // CS_DBLCLKS: the skin engine turns double clicks on a form into its own events.
    spec.style = CS_DBLCLKS;
    spec.procedure = FormWindowProc;
    return EnsureWindowClass(spec);
}

// A background picture takes precedence over the colour, so writing BackColour on a form that has
// one changes the stored colour but not what is painted. The solid brush is also the fallback when
// no pattern brush can be made.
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
    // Outside any handler the window goes at once: WM_DESTROY and WM_NCDESTROY run inside this
    // call, and the form is off the loaded list when it returns.
    DestroyWindow(form.window);
}

// Raises one round of idle events. Count 0 asks every loaded form; later rounds ask only those
// whose last answer was true. With forms 1 and 2 loaded and only 2 answering true, round 1 goes to
// form 2 alone. The result is false once nobody asks for more.
bool RaiseIdle(int count, std::set<uint32_t>& askers)
{
    // The ids are copied first because a handler may load or unload forms, which would break a
    // walk over the list itself. Each id is then looked up again, and a form that has gone is
    // skipped.
    std::vector<uint32_t> ids;
    for (auto& form : State().loaded)
        ids.push_back(form->data->id);
    std::set<uint32_t> stillAsking;
    for (uint32_t id : ids) {
        if (count > 0 && !askers.count(id))
            continue;
        Form* form = LoadedForm(id);
        if (!form)
            continue;
        EventResult result = RaiseEvent(*form, 0, WINDOW_EVENT_IDLE, EventArgs{{count}});
        if (result && *result)
            stillAsking.insert(id);
    }
    askers = stillAsking;
    return !askers.empty();
}

// Paints, system timers (caret blink) and mouse moves that did not move end no idle
// period, or an idle handler would run every half second for nothing.
bool StartsIdlePeriod(const MSG& msg, POINT& lastMouse)
{
    switch (msg.message) {
    case WM_PAINT:
    case 0x0118:  // WM_SYSTIMER
        return false;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (msg.pt.x == lastMouse.x && msg.pt.y == lastMouse.y)
            return false;
        lastMouse = msg.pt;
        return true;
    default:
        return true;
    }
}

// Moves the focus for Tab or Shift+Tab and returns true when the key was used up. On false the
// caller passes the key on to the focused control as usual.
bool HandleTabKey(const MSG& msg)
{
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    Form* form = FormOfWindow(msg.hwnd);
    if (!form)
        return false;
    HWND focus = GetFocus();
    if (!focus || !IsChild(form->window, focus))
        return false;
    // The focused control is asked first whether it wants the key, as a multi-line edit may want
    // Tab for its text.
    LRESULT code = SendMessageA(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
        return false;
    HWND next = GetNextDlgTabItem(form->window, focus, GetKeyState(VK_SHIFT) < 0);
    // With a single tab stop the search comes back to the control it started from.
    if (!next || next == focus)
        return false;
    SetFocus(next);
    return true;
}

// The order decides who gets a key: the web view first, then Esc as a close request, then Tab
// navigation, and only then the window itself. A key taken by an earlier step never reaches the
// later ones.
void DispatchLoopMessage(MSG& msg)
{
    if (WebViewPreTranslateMessage(&msg))
        return;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        Form* form = FormOfWindow(msg.hwnd);
        if (form && form->data->escCloses) {
            // Sent as WM_CLOSE and not as an unload, so the may-close handler can still refuse.
            SendMessageA(form->window, WM_CLOSE, 0, 0);
            return;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && HandleTabKey(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// Uses the size of the primary screen: a form 300 wide on a 1024 wide screen starts at x = 362.
void CentreOnScreen(int width, int height, int& x, int& y)
{
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
}

void LoadPicturesOfForm(Form& form)
{
    const FormData& data = *form.data;
    if (!data.icon.empty()) {
        // The same bytes are decoded twice, once for each size the system uses. An icon that fails
        // to decode is skipped and the window keeps its default.
        ByteSet bytes = PictureBytes(data.icon);
        form.bigIcon = DecodeIcon(bytes, GetSystemMetrics(SM_CXICON));
        form.smallIcon = DecodeIcon(bytes, GetSystemMetrics(SM_CXSMICON));
        if (form.bigIcon)
            SendMessageA(form.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(form.bigIcon.get()));
        if (form.smallIcon)
            SendMessageA(form.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(form.smallIcon.get()));
    }
    if (!data.background.empty())
        form.background = DecodePictureBitmap(PictureBytes(data.background), GetSysColor(COLOR_BTNFACE));
}

// Positions and sizes are those of the whole window in screen pixels, frame and caption included.
// False means that forms do not have the property, and value is then left as it was.
bool FormProperty(Form& form, UnitProperty property, PropertyValue& value)
{
    HWND hwnd = form.window;
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    switch (property) {
    case UnitProperty::Left:
        value = static_cast<int>(rect.left);
        return true;
    case UnitProperty::Top:
        value = static_cast<int>(rect.top);
        return true;
    case UnitProperty::Width:
        value = static_cast<int>(rect.right - rect.left);
        return true;
    case UnitProperty::Height:
        value = static_cast<int>(rect.bottom - rect.top);
        return true;
    case UnitProperty::Visible:
        value = IsWindowVisible(hwnd) != FALSE;
        return true;
    case UnitProperty::Enabled:
        value = IsWindowEnabled(hwnd) != FALSE;
        return true;
    case UnitProperty::BackColour:
        value = form.backColour;
        return true;
    case UnitProperty::WindowState:
        // 1 is normal, 2 minimised, 3 maximised, the same numbers WriteFormProperty takes.
        value = IsIconic(hwnd) ? 2 : IsZoomed(hwnd) ? 3 : 1;
        return true;
    case UnitProperty::Caption:
        value = ReadWindowText(hwnd);
        return true;
    default:
        return false;
    }
}

// The four position cases change one number of the current rectangle and go on to SetWindowPos at
// the end; the other cases return by themselves. For a window at 100, 50 with size 400 by 300,
// writing 250 to Width gives 100, 50, 250, 300.
bool WriteFormProperty(Form& form, UnitProperty property, const PropertyValue& value)
{
    HWND hwnd = form.window;
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    switch (property) {
    case UnitProperty::Left:
        x = value.Number();
        break;
    case UnitProperty::Top:
        y = value.Number();
        break;
    case UnitProperty::Width:
        w = value.Number();
        break;
    case UnitProperty::Height:
        h = value.Number();
        break;
    case UnitProperty::Visible:
        ShowWindow(hwnd, value.Number() ? SW_SHOW : SW_HIDE);
        return true;
    case UnitProperty::Enabled:
        EnableWindow(hwnd, value.Number() != 0);
        return true;
    case UnitProperty::Caption:
        return SetWindowTextA(hwnd, value.AsText().c_str()) != FALSE;
    case UnitProperty::BackColour:
        // Only the three colour bytes are kept; the top byte of a COLORREF is not part of the
        // colour.
        form.backColour = static_cast<COLORREF>(value.Number()) & 0xFFFFFF;
        ApplyBackground(form);
        // The children are redrawn too, since controls can paint their background with the form's
        // brush.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return true;
    case UnitProperty::WindowState: {
        int state = value.Number();
        // Any state other than 2 or 3 is taken as normal.
        ShowWindow(hwnd, state == 2 ? SW_SHOWMINIMIZED : state == 3 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        return true;
    }
    default:
        return false;
    }
    // Negative sizes become 0. The move can raise the moved and resized events before this call
    // returns.
    return SetWindowPos(hwnd, nullptr, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

LRESULT HandleFormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // LoadForm passes the Form as the creation parameter. It is tied to the window here, so that
    // the messages which follow during creation already find it.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* form = static_cast<Form*>(create->lpCreateParams);
        form->window = hwnd;
        SetPropA(hwnd, FORM_PROPERTY, form);
    }
    auto* form = static_cast<Form*>(GetPropA(hwnd, FORM_PROPERTY));
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, have no form yet and get
    // the default handling.
    if (!form)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    // The units see each message first; what they handle never reaches the cases below.
    if (HandleUnitMessage(*form, hwnd, message, wParam, lParam, result))
        return result;

    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Anchors a tiled picture at the client area's top left corner, whatever origin the device
        // context came with.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        FillRect(dc, &client, static_cast<HBRUSH>(form->backBrush.get()));
        return 1;
    }
    case WM_NCACTIVATE:
        // Claims to be active whatever wParam says, so the title bar keeps its active look when
        // the form loses activation.
        if (form->data->titleAlwaysActive)
            return DefWindowProcA(hwnd, message, TRUE, lParam);
        break;
    case WM_LBUTTONDOWN:
        // Dragging anywhere moves the form, unless whoever saw the press first kept it
        // (captured) or already finished it (the button is up again).
        if (form->data->dragAnywhere && GetCapture() != hwnd && GetKeyState(VK_LBUTTON) < 0) {
            // Acting as if the caption had been pressed starts the system's own move loop, which
            // needs the mouse capture to be free. The send returns when the drag is over.
            ReleaseCapture();
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return 0;
        }
        break;
    case WM_MOVE:
        // Window creation sends WM_MOVE and WM_SIZE before the units exist. Those are held back
        // here, and LoadForm raises both events itself once the form is complete.
        if (form->eventsLive)
            RaiseEvent(*form, 0, WINDOW_EVENT_MOVED);
        return 0;
    case WM_SIZE:
        if (form->eventsLive)
            RaiseEvent(*form, 0, WINDOW_EVENT_RESIZED);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && form->eventsLive && !form->activated) {
            // Set before the event, because a handler that opens another window can cause a second
            // activation while it still runs.
            form->activated = true;
            RaiseEvent(*form, 0, WINDOW_EVENT_FIRST_ACTIVATION);
        }
        break;
    case WM_CLOSE: {
        EventResult answer = RaiseEvent(*form, 0, WINDOW_EVENT_MAY_CLOSE);
        // Only an explicit false keeps the form open. Without a bound handler there is no answer,
        // and the form closes.
        if (answer && *answer == 0)
            return 0;
        if (IsWindow(hwnd))
            RequestUnload(*form);
        return 0;
    }
    case WM_KESTOW_UNLOAD:
        // The may-close event is not raised on this path: an unload asked for by the program
        // cannot be refused.
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Switched off before the units go, so that notifications sent by controls during their
        // destruction reach no handler.
        form->eventsLive = false;
        DestroyUnitWindows(*form);
        break;
    case WM_NCDESTROY: {
        // From here on the window leads to no form. The record is moved and not freed because
        // callers further up the stack, RaiseEvent among them, may still use it.
        RemovePropA(hwnd, FORM_PROPERTY);
        auto& loaded = State().loaded;
        for (auto it = loaded.begin(); it != loaded.end(); ++it) {
            if (it->get() == form) {
                State().unloaded.push_back(std::move(*it));
                loaded.erase(it);
                break;
            }
        }
        form->window = nullptr;
        // Wakes a message loop that is waiting, so that it notices that no form is left.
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

// ---- runtime internals -----------------------------------------------------------------

namespace runtime {

void RunExitRoutineOnce()
{
    RuntimeState& state = State();
    if (state.exitRan)
        return;
    // Marked before the call: if the routine itself ends the program or fails fatally, it is not
    // entered again.
    state.exitRan = true;
    if (state.exitRoutine)
        state.exitRoutine();
}

Form* FindLoadedForm(uint32_t formId)
{
    return LoadedForm(formId);
}

Unit* Form::FindUnit(uint32_t id) const
{
    // Id 0 stands for the form itself, and DestroyUnit also gives it to a copy that is hidden but
    // not yet freed, so it must match no unit.
    if (id == 0)
        return nullptr;
    for (auto& unit : units)
        if (unit->id == id)
            return unit.get();
    return nullptr;
}

Unit* Form::FindUnitByWindow(HWND hwnd) const
{
    // A unit without a window holds null as well, so looking for null would return the first such
    // unit.
    if (!hwnd)
        return nullptr;
    for (auto& unit : units)
        if (unit->window == hwnd)
            return unit.get();
    return nullptr;
}

Form* FormOfWindow(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    // GA_ROOT follows parents but not owners, so a control in an owned form leads to that form and
    // not to its owner. A root window without the property gives null.
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? static_cast<Form*>(GetPropA(root, FORM_PROPERTY)) : nullptr;
}

// Returns a loaded form or does not return at all, so callers use the result unchecked. The
// message names the form by its role, or by its number when the forms data does not know the id.
Form* RequireForm(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (form)
        return form;
    const FormData* data = StoredForm(ref.formId);
    Text name = data ? Text(data->role) : std::to_string(ref.formId);
    FatalRuntimeError("窗口“" + name + "”尚未载入，不能使用它或它的组件。");
}

Unit* RequireUnit(UnitRef ref)
{
    Form* form = RequireForm(ref);
    return form->FindUnit(ref.unitId);
}

// What a fatal message names when a handler fails: the handler and the event it handled.
Text DescribeEvent(const Form& form, uint32_t unitId, int event, const EventBinding& binding)
{
    // A unit is added to the form's role: form "Main" and unit "Ok" give "Main_Ok". An event of
    // the form itself keeps the role alone.
    Text source = form.data->role;
    if (const Unit* unit = form.FindUnit(unitId))
        source += "_" + unit->data->role;
    return "事件处理程序“" + binding.handler + "”（" + source + " 的事件 " + std::to_string(event) + "）";
}

// Finds the binding for the event in the stored data of the form or unit, then the handler
// registered under the bound name, and calls it. No result means that nothing ran: the unit is
// unknown, the event is not bound, or the handler is unregistered or empty. Callers can thus tell
// this from a handler that answered false.
EventResult RaiseEvent(Form& form, uint32_t unitId, int event, EventArgs args)
{
    const std::vector<EventBinding>* bindings = &form.data->bindings;
    if (unitId != 0) {
        Unit* unit = form.FindUnit(unitId);
        if (!unit)
            return std::nullopt;
        bindings = &unit->data->bindings;
    }
    const EventBinding* binding = nullptr;
    // When an event is bound more than once, the last binding wins.
    for (const EventBinding& b : *bindings)
        if (b.event == event)
            binding = &b;
    if (!binding)
        return std::nullopt;
    auto handler = State().handlers.find(binding->handler);
    if (handler == State().handlers.end() || !handler->second)
        return std::nullopt;

    EventHandler call = handler->second;  // the table may change inside the handler
    // Keeps the Form record alive until the lines after the call are done with it, even if the
    // handler gets its window destroyed.
    DispatchScope scope;
    ++form.busy;
    State().sources.push_back(UnitRef{form.data->id, unitId});
    EventResult result =
        CallBehindBarrier([&] { return call(args); }, [&] { return DescribeEvent(form, unitId, event, *binding); });
    // Plain statements are enough to undo the two steps above, because an exception from the
    // handler ends the program in the barrier and never gets here.
    State().sources.pop_back();
    --form.busy;
    return result;
}

EventResult RaiseUnitEvent(Unit& unit, int event, EventArgs args)
{
    // Units raise nothing while their form is being built or torn down, nor once destroyed.
    if (unit.id == 0 || !unit.form->eventsLive)
        return std::nullopt;
    return RaiseEvent(*unit.form, unit.id, event, std::move(args));
}

HFONT DefaultFont()
{
    RuntimeState& state = State();
    // Created on first use and owned by the state, so callers must not delete it. The negative
    // height asks for characters 12 pixels high, without the internal leading.
    if (!state.defaultFont)
        state.defaultFont.reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH | FF_DONTCARE, "宋体"));
    return static_cast<HFONT>(state.defaultFont.get());
}

UniqueGdiObject CreateUnitFont(const FontData& font)
{
    // A setting without a family or with a size of 0 or less counts as no font, and the unit uses
    // the default one.
    if (font.family.empty() || font.pixels <= 0)
        return UniqueGdiObject();
    return UniqueGdiObject(CreateFontA(-font.pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, font.family.c_str()));
}

}  // namespace runtime

// ---- public interface ------------------------------------------------------------------

void StartFormRuntime()
{
    RuntimeState& state = State();
    if (state.started)
        return;
    // Set before the work below, so that an exit routine run by the fatal error at the end does
    // not start the runtime a second time.
    state.started = true;

    StartOle();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    StartGdiplus();

    ByteSet block;
    bool found = ReadDataResource("KESTOW_FORMS", block);
    std::string error;
    if (!found)
        error = "no forms resource";
    if (found && ParseFormsBlock(std::string(block.begin(), block.end()), state.forms, error))
        return;
    // Drops whatever was parsed, so the exit routine, which still runs, finds no stored form.
    state.forms.clear();
    FatalRuntimeError("程序“" + ModuleBaseName() + "”的窗体数据缺失或已损坏（" + error + "），无法运行。");
}

int RunProgram(int (*programEntry)())
{
    StartFormRuntime();
    // The entry function has to run the message loop itself; nothing here waits for open forms. A
    // null entry gives the result 0.
    int result = programEntry ? programEntry() : 0;
    runtime::RunExitRoutineOnce();
    return result;
}

void SetExitRoutine(void (*routine)())
{
    // Replaces an earlier routine. Setting one after the exit routine has had its turn does
    // nothing.
    State().exitRoutine = routine;
}

void EndProgram(int exitCode)
{
    // The process ends without asking or unloading the open forms, so the exit routine is the last
    // chance to save anything.
    runtime::RunExitRoutineOnce();
    ExitProcess(static_cast<UINT>(exitCode));
}

void Delay(int ms)
{
    // The whole thread sleeps and no messages are handled, so the forms neither repaint nor react
    // meanwhile. Zero or less returns at once.
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}

void RegisterEventHandlers(std::initializer_list<NamedHandler> handlers)
{
    for (const NamedHandler& entry : handlers)
        RegisterEventHandler(entry.name, entry.handler);
}

void RegisterEventHandler(const char* name, EventHandler handler)
{
    // A later registration under the same name replaces the earlier one, and an empty handler
    // makes RaiseEvent skip the event.
    if (name)
        State().handlers[name] = std::move(handler);
}

UnitRef EventSourceUnit()
{
    // With nested events this is the innermost one, and its source is back once that handler
    // returns. Outside any handler the result is a default UnitRef.
    const auto& sources = State().sources;
    return sources.empty() ? UnitRef{} : sources.back();
}

bool LoadStartForm(UnitRef form)
{
    return LoadForm(form, UnitRef{}, false);
}

// Loads the form, raises its first events and shows it; a modal form then runs its own loop until
// it is unloaded or WM_QUIT arrives. False means an unknown form, a reference to a unit, or a
// window that could not be created. An owner that is named but not loaded is fatal.
bool LoadForm(UnitRef formRef, UnitRef owner, bool modal)
{
    StartFormRuntime();
    FreeUnloadedForms();
    const FormData* data = StoredForm(formRef.formId);
    if (!data || formRef.unitId != 0)
        return false;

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

    Text className = data->className.empty() ? Text(FORM_CLASS_NAME) : data->className;
    if (!RegisterFormClass(className))
        return false;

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
    // The two boxes need a system menu to appear, which each border style above includes.
    if (data->minMaxBoxes)
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

    auto owned = std::make_unique<Form>();
    Form* form = owned.get();
    form->data = data;
    form->backColour = data->backColour ? *data->backColour : GetSysColor(COLOR_BTNFACE);
    // On the list before the window exists, because WM_NCDESTROY looks the record up there.
    State().loaded.push_back(std::move(owned));

    DispatchScope scope;
    int x = 0, y = 0;
    CentreOnScreen(data->width, data->height, x, y);
    HWND hwnd = CreateWindowExA(0, className.c_str(), data->caption.c_str(), style, x, y, data->width, data->height,
                                ownerWindow, nullptr, GetModuleHandleA(nullptr), form);
    if (!hwnd) {
        // If creation failed after WM_NCCREATE, WM_NCDESTROY has already moved the record away,
        // and nothing is found to erase.
        auto& loaded = State().loaded;
        loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](auto& f) { return f.get() == form; }),
                     loaded.end());
        return false;
    }
    LoadPicturesOfForm(*form);
    ApplyBackground(*form);
    // The units are created while events are still off, so what their controls report during
    // creation reaches no handler.
    CreateUnits(*form);

    // Each event only while the window still exists: a handler may end or unload it.
    form->eventsLive = true;
    RaiseEvent(*form, 0, WINDOW_EVENT_CREATED);
    if (LoadedForm(data->id) == form)
        RaiseEvent(*form, 0, WINDOW_EVENT_MOVED);
    if (LoadedForm(data->id) == form)
        RaiseEvent(*form, 0, WINDOW_EVENT_RESIZED);
    if (LoadedForm(data->id) != form)
        return true;
    if (!IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_SHOW);

    if (modal) {
        if (ownerWindow)
            EnableWindow(ownerWindow, FALSE);
        MSG msg;
        while (LoadedForm(data->id) == form) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (got < 0)
                break;
            // While this loop runs, the scope above keeps the depth over 0, so closing the form
            // takes two steps: WM_CLOSE posts the unload message, and a later pass destroys the
            // window and ends the loop.
            DispatchLoopMessage(msg);
        }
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
    RequestUnload(*form);
    return true;
}

bool IsFormLoaded(UnitRef form)
{
    return LoadedForm(form.formId) != nullptr;
}

// Runs until no form is loaded or WM_QUIT arrives. Waiting messages go first; once the queue is
// empty, idle rounds are raised one at a time with a look at the queue between them, so a form
// that keeps asking for idle time does not block input.
void RunMessageLoop()
{
    StartFormRuntime();
    RuntimeState& state = State();
    ++state.loopDepth;
    bool idlePending = true;
    int idleCount = 0;
    std::set<uint32_t> askers;
    POINT lastMouse = {-1, -1};
    MSG msg;
    while (!state.loaded.empty()) {
        // In the outermost loop no handler is running at this point, so forms closed by the last
        // message are freed here.
        FreeUnloadedForms();
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (idlePending) {
                // The count rises by one each round: 0, 1, 2 and so on, until a round in which no
                // form asks for more. Then the loop sleeps in WaitMessage.
                if (!RaiseIdle(idleCount++, askers))
                    idlePending = false;
                continue;
            }
            WaitMessage();
            continue;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0)
            break;
        if (StartsIdlePeriod(msg, lastMouse)) {
            idlePending = true;
            // Back to 0, so the next idle round asks every form again and not only the last
            // askers.
            idleCount = 0;
        }
        DispatchLoopMessage(msg);
    }
    FreeUnloadedForms();
    --state.loopDepth;
}

// Gives null for a form that is not loaded, where RequireForm would end the program, so it can be
// used to ask whether a window exists.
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

PropertyValue ReadUnitProperty(UnitRef ref, UnitProperty property)
{
    Form* form = RequireForm(ref);
    PropertyValue value;
    if (ref.unitId == 0) {
        FormProperty(*form, property, value);
        return value;
    }
    Unit* unit = form->FindUnit(ref.unitId);
    // An unknown unit reads as a default value, while a form that is not loaded has already ended
    // the program above.
    return unit ? ReadProperty(*unit, property) : value;
}

bool WriteUnitProperty(UnitRef ref, UnitProperty property, const PropertyValue& value)
{
    Form* form = RequireForm(ref);
    if (ref.unitId == 0)
        return WriteFormProperty(*form, property, value);
    Unit* unit = form->FindUnit(ref.unitId);
    return unit ? WriteProperty(*unit, property, value) : false;
}

bool SetUnitFocus(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (!form)
        return false;
    if (ref.unitId == 0) {
        SetForegroundWindow(form->window);
        // SetFocus returns the window that had the focus before, which is null when there was
        // none, so a null result is checked against the actual focus.
        return SetFocus(form->window) != nullptr || GetFocus() == form->window;
    }
    Unit* unit = form->FindUnit(ref.unitId);
    if (!unit || !unit->window)
        return false;
    // A web view takes the focus through its own interface. Success is reported without checking.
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
    // 0 puts the window below its siblings, any other position puts it on top. Position and size
    // stay as they are.
    return SetWindowPos(hwnd, position ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
}

// Copies an HtmlViewer unit whose view exists; other kinds are refused. The copy starts in the
// same container at the same place, and target is written only on success.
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
    // Sharing the stored data also shares the event bindings: the copy's events call the
    // original's handlers, which can tell the two apart through EventSourceUnit.
    copy->data = original->data;
    // Copy ids count up from 1000 and are not used again within the form, even when the creation
    // below fails.
    copy->id = form->nextCopyId++;
    copy->kind = original->kind;
    copy->copied = true;
    if (!CreateHtmlViewer(*copy, original->container, UnitRect(*original)))
        return false;
    target = UnitRef{form->data->id, copy->id};
    form->units.push_back(std::move(copy));
    return true;
}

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
        // Units from the forms data cannot be destroyed one by one; only those made by CopyUnit
        // can.
        if (!unit.copied)
            return false;
        bool raising = false;
        for (const UnitRef& source : State().sources)
            raising = raising || source == ref;
        if (raising) {
            // Its own event is still on the stack: hide it now, free it with the form.
            if (unit.window)
                ShowWindow(unit.window, SW_HIDE);
            // With id 0 no lookup finds the unit any more and RaiseUnitEvent ignores it, while the
            // object stays valid for the code still running on it.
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
    // The menu has to belong to the form it opens on, as that form's window receives the chosen
    // command.
    if (!form || menuRef.formId != formRef.formId)
        return false;
    Unit* menu = form->FindUnit(menuRef.unitId);
    if (!menu || menu->kind != UnitKind::Menu || !menu->menu)
        return false;
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(form->window);
    // Returns only when the menu has closed. The choice itself arrives as a command message, so
    // the result says nothing about which item was picked.
    BOOL shown = TrackPopupMenu(menu->menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                                form->window, nullptr);
    // Forces a switch back to the message loop, without which the next popup could close as soon
    // as it opens.
    PostMessageA(form->window, WM_NULL, 0, 0);
    return shown != FALSE;
}
