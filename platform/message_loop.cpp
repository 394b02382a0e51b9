// The message loop: web views see keys first, Esc and Tab as forms expect them, and the
// idle events once per idle period.
#include <set>

#include "platform/runtime_state.h"
#include "platform/web_view.h"

namespace runtime {

namespace {

// Count 0 goes to the loaded forms in turn; a higher count goes only to forms whose handler
// returned true the round before. With forms 1, 2 and 3 where only 2 returns true, count 1 reaches
// form 2 alone, and the period ends once it returns false.
bool RaiseIdle(int count, std::set<uint32_t>& askers)
{
    // Ids are collected first and looked up again one by one, because a handler may load or unload
    // forms and so change the list being walked.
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
        // Windows also sends mouse moves while the pointer rests, so positions are compared: a
        // second move at (10, 6) is ignored, one to (10, 7) counts.
        if (msg.pt.x == lastMouse.x && msg.pt.y == lastMouse.y)
            return false;
        lastMouse = msg.pt;
        return true;
    default:
        return true;
    }
}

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
    // The focused control sees the actual message, so it can claim this Tab for itself, as a
    // multi-line edit may.
    LRESULT code = SendMessageA(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
        return false;
    HWND next = GetNextDlgTabItem(form->window, focus, GetKeyState(VK_SHIFT) < 0);
    if (!next || next == focus)
        return false;
    SetFocus(next);
    return true;
}

}  // namespace

void DispatchLoopMessage(MSG& msg)
{
    if (WebViewPreTranslateMessage(&msg))
        return;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        Form* form = FormOfWindow(msg.hwnd);
        if (form && form->data->escCloses) {
            // The close is sent, not posted, so the form may be gone on return; neither form nor
            // msg is used after it.
            SendMessageA(form->window, WM_CLOSE, 0, 0);
            return;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && HandleTabKey(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

}  // namespace runtime

using namespace runtime;

void RunMessageLoop()
{
    StartFormRuntime();
    RuntimeState& state = State();
    bool idlePending = true;
    int idleCount = 0;
    std::set<uint32_t> askers;
    POINT lastMouse = {-1, -1};
    MSG msg;
    while (!state.loaded.empty()) {
        FreeUnloadedForms();
        // The message is only peeked at, so GetMessageA below takes it and can report WM_QUIT as
        // 0, which ends the loop even with forms loaded.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (idlePending) {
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
            // Askers need no clearing here: at count 0 RaiseIdle ignores them and asks every form
            // again.
            idlePending = true;
            idleCount = 0;
        }
        DispatchLoopMessage(msg);
    }
    FreeUnloadedForms();
}
