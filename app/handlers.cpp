// Every handler the forms data binds an event to, under the name it is bound by.
#include "app/about_form.h"
#include "app/blacklist.h"
#include "app/idle_work.h"
#include "app/layout.h"
#include "app/navigation.h"
#include "app/page_info.h"
#include "app/program.h"
#include "app/settings_form.h"
#include "app/tabs.h"
#include "platform/form_runtime.h"

// WinMain calls this before RunProgram, so the handlers are registered by the time ProgramEntry
// and the forms it brings up need them. No handler runs here; the table only pairs names with
// functions. A handler that is renamed has to keep matching the name in the forms data.
void RegisterProgramHandlers()
{
    // Parameter lists differ between entries: the button clicks take nothing, the link's mouse
    // handler takes a position and flags, and the idle handlers take one int. A change to a
    // handler's parameters therefore has to fit the event it is bound to. Some entries are also
    // called directly by other code: closing a blacklisted tab calls
    // BrowserForm_TabStrip_TabPressed itself when the closed tab was the current one, so such a
    // handler cannot assume that a user's click started it.
    RegisterEventHandlers({
        KESTOW_EVENT_HANDLER(MainFrameForm_Window_Created),
        KESTOW_EVENT_HANDLER(MainFrameForm_Window_Moved),
        KESTOW_EVENT_HANDLER(AddressBarPopup_Window_Created),
        KESTOW_EVENT_HANDLER(StatusTextPopup_Window_Created),
        KESTOW_EVENT_HANDLER(BrowserForm_Window_Resized),

        KESTOW_EVENT_HANDLER(BrowserForm_Window_Created),
        KESTOW_EVENT_HANDLER(BrowserForm_Window_FirstActivated),
        KESTOW_EVENT_HANDLER(AddressBarPopup_AddressEdit_KeyUp),
        KESTOW_EVENT_HANDLER(AddressBarPopup_AddressEdit_LostFocus),
        KESTOW_EVENT_HANDLER(AddressBarPopup_AddressEdit_LeftButtonUp),

        KESTOW_EVENT_HANDLER(BrowserForm_TabStrip_TabPressed),
        KESTOW_EVENT_HANDLER(BrowserForm_TabStrip_CurrentTabChanged),
        KESTOW_EVENT_HANDLER(BrowserForm_TabStrip_DoubleClick),
        KESTOW_EVENT_HANDLER(BrowserForm_TabCloseButton_Clicked),
        KESTOW_EVENT_HANDLER(BrowserForm_TabStrip_TabRightReleased),
        KESTOW_EVENT_HANDLER(BrowserForm_WebView_NewWindow),

        KESTOW_EVENT_HANDLER(BrowserForm_WebView_TitleChanged),
        KESTOW_EVENT_HANDLER(BrowserForm_WebView_StatusTextChanged),

        KESTOW_EVENT_HANDLER(BrowserForm_BlacklistTimer_Tick),
        KESTOW_EVENT_HANDLER(PromptForm_Window_Created),
        KESTOW_EVENT_HANDLER(PromptForm_OkButton_Clicked),
        KESTOW_EVENT_HANDLER(PromptForm_CancelButton_Clicked),

        KESTOW_EVENT_HANDLER(AboutForm_ChineseRadio_Clicked),
        KESTOW_EVENT_HANDLER(AboutForm_EnglishRadio_Clicked),
        KESTOW_EVENT_HANDLER(AboutForm_CheckUpdateButton_Clicked),
        KESTOW_EVENT_HANDLER(AboutForm_WebsiteLink_LeftButtonDown),

        KESTOW_EVENT_HANDLER(SettingsForm_Window_Created),
        KESTOW_EVENT_HANDLER(SettingsForm_FastBrowsingCheck_Clicked),
        KESTOW_EVENT_HANDLER(SettingsForm_DualEngineCheck_Clicked),
        KESTOW_EVENT_HANDLER(SettingsForm_AdFilterCheck_Clicked),

        KESTOW_EVENT_HANDLER(MainFrameForm_Window_Idle),
        KESTOW_EVENT_HANDLER(BrowserForm_Window_Idle),
        KESTOW_EVENT_HANDLER(BrowserForm_Window_MayClose),
    });
}
