/*
 * Puts one recording lambda behind every name in the handler table, so events raised by the
 * runtime end up in a shared log that tests read back. Each lambda appends to the log first and
 * then looks up its return value in a shared answer map, which lets a test steer the runtime by
 * handler name. Log and answers last as long as the process, so entries carry over from one test
 * to the next until cleared.
 */
#include "recorder.h"

#include <windows.h>

#include "forms/form_ids.h"

namespace {

const char* const BOUND_HANDLERS[] = {
    "MainFrameForm_Window_Created",
    "MainFrameForm_Window_Moved",
    "MainFrameForm_Window_Idle",
    "BrowserForm_Window_Resized",
    "BrowserForm_Window_Created",
    "BrowserForm_Window_FirstActivated",
    "BrowserForm_Window_MayClose",
    "BrowserForm_Window_Idle",
    "BrowserForm_BlacklistTimer_Tick",
    "BrowserForm_TabCloseButton_Clicked",
    "BrowserForm_WebView_NewWindow",
    "BrowserForm_WebView_TitleChanged",
    "BrowserForm_WebView_StatusTextChanged",
    "BrowserForm_TabStrip_TabPressed",
    "BrowserForm_TabStrip_CurrentTabChanged",
    "BrowserForm_TabStrip_TabRightReleased",
    "BrowserForm_TabStrip_DoubleClick",
    "AddressBarPopup_Window_Created",
    "AddressBarPopup_AddressEdit_KeyUp",
    "AddressBarPopup_AddressEdit_LostFocus",
    "AddressBarPopup_AddressEdit_LeftButtonUp",
    "StatusTextPopup_Window_Created",
    "PromptForm_Window_Created",
    "PromptForm_CancelButton_Clicked",
    "PromptForm_OkButton_Clicked",
    "AboutForm_EnglishRadio_Clicked",
    "AboutForm_ChineseRadio_Clicked",
    "AboutForm_WebsiteLink_LeftButtonDown",
    "AboutForm_CheckUpdateButton_Clicked",
    "SettingsForm_Window_Created",
    "SettingsForm_AdFilterCheck_Clicked",
    "SettingsForm_DualEngineCheck_Clicked",
    "SettingsForm_FastBrowsingCheck_Clicked",
};

}  // namespace

std::vector<RecordedCall>& RecordedCalls()
{
    static std::vector<RecordedCall> calls;
    return calls;
}

std::map<std::string, int>& RecorderAnswers()
{
    static std::map<std::string, int> answers;
    return answers;
}

int CallCount(const std::string& name)
{
    int count = 0;
    for (const RecordedCall& call : RecordedCalls())
        count += call.name == name;
    return count;
}

// Null if the name was never recorded. The pointer aims into the log vector, so a further recorded
// call or a clear can leave it dangling.
const RecordedCall* LastCall(const std::string& name)
{
    const RecordedCall* last = nullptr;
    for (const RecordedCall& call : RecordedCalls())
        if (call.name == name)
            last = &call;
    return last;
}

void StartRuntimeWithRecorders()
{
    // Later calls return early and register nothing, so a handler that a test has replaced stays
    // replaced.
    static bool done = false;
    if (done)
        return;
    done = true;
    StartFormRuntime();
    for (const char* name : BOUND_HANDLERS) {
        std::string handlerName = name;
        RegisterEventHandler(name, [handlerName](const EventArgs& args) -> EventResult {
            RecordedCall call;
            call.name = handlerName;
            call.args = args.values;
            call.source = EventSourceUnit();
            // Unit 0 of the source's form id is the form itself.
            call.formVisible = IsWindowVisible(UnitWindowHandle(UnitRef{call.source.formId, 0})) != FALSE;
            RecordedCalls().push_back(call);
            // find adds no entry; operator[] would insert 0 and turn "no answer" into an answer of
            // 0.
            auto answer = RecorderAnswers().find(handlerName);
            if (answer == RecorderAnswers().end())
                return std::nullopt;
            return answer->second;
        });
    }
}

void Pump(int ms)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    MSG msg;
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

void UnloadAllForms()
{
    for (UnitRef form :
         {MainFrameForm, BrowserForm, AddressBarPopup, StatusTextPopup, PromptForm, AboutForm, SettingsForm})
        UnloadForm(form);
    Pump(30);
}
