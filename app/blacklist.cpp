#include "app/blacklist.h"

#include <windows.h>

#include <algorithm>

#include "app/program_globals.h"
#include "app/tabs.h"
#include "forms/form_ids.h"
#include "platform/files.h"
#include "platform/form_runtime.h"
#include "platform/handles.h"
#include "platform/page_control_unit.h"
#include "platform/text_ops.h"

namespace {

// The address the open prompt asks about, as the address box showed it when the
// prompt opened: OK adds this one, whatever the box shows by then.
Text promptAddress;
// The web view of the tab the running check looks at, and the address that tab was
// opened on, which stands for its page address until the view reports one.
UnitRef checkedView;
Text checkedOpenedAddress;

// The file's last byte, or -1 when it is empty, missing or unreadable. Only that byte
// is read: the file can be of any size.
int LastByteOfFile(const Text& path)
{
    UniqueKernelHandle file =
        AdoptFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return -1;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0)
        return -1;
    LARGE_INTEGER last;
    last.QuadPart = size.QuadPart - 1;
    unsigned char byte = 0;
    DWORD read = 0;
    if (!SetFilePointerEx(file.get(), last, nullptr, FILE_BEGIN) || !ReadFile(file.get(), &byte, 1, &read, nullptr) ||
        read != 1)
        return -1;
    return byte;
}

Text BlacklistPath()
{
    return ProgramDirectory() + BLACKLIST_FILE;
}

int PageOfView(UnitRef view)
{
    auto it = std::find(TabWebViews.begin(), TabWebViews.end(), view);
    return it == TabWebViews.end() ? -1 : (int)(it - TabWebViews.begin());
}

void StopBlacklistCheck()
{
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, 0);
    checkedView = UnitRef{};
    checkedOpenedAddress.clear();
}

// Closes page (never the first one or the new-tab page) as a close from the tab strip
// does; when it was the current page, the page to its left is shown in its place.
void CloseBlacklistedTab(int page)
{
    int current = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    DestroyUnit(TabWebViews[page]);
    TabWebViews.erase(TabWebViews.begin() + page);
    TabDelete(BrowserForm_TabStrip, page);
    if (current == page) {
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, page - 1);
        BrowserForm_TabStrip_TabPressed(page - 1);
    } else if (current > page) {
        // The shown tab stays shown; it has moved one place left.
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, current - 1);
    }
}

}  // namespace

void LoadBlacklist()
{
    BlacklistText = RemoveAllSpaces(ToText(ReadFileBytes(BlacklistPath())));
    BlacklistMatchText = BlacklistText;
}

ByteSet BlacklistAppendBytes(const Text& address, int lastByte)
{
    ByteSet bytes;
    if (lastByte >= 0 && lastByte != '\n' && lastByte != '\r') {
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    bytes.insert(bytes.end(), address.begin(), address.end());
    return bytes;
}

bool AppendAddressToBlacklistFile(const Text& address)
{
    Text path = BlacklistPath();
    return AppendFileBytes(path, BlacklistAppendBytes(address, LastByteOfFile(path)));
}

void PromptForm_Window_Created()
{
    promptAddress = ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content);
    WriteUnitProperty(PromptForm_QuestionLabel, UnitProperty::Caption,
                      PROMPT_QUESTION_START + promptAddress + PROMPT_QUESTION_END);
}

void PromptForm_OkButton_Clicked()
{
    if (!AppendAddressToBlacklistFile(promptAddress)) {
        // The user asked for the address to be kept: a write that failed says so, and
        // OK can be pressed again.
        WriteUnitProperty(PromptForm_QuestionLabel, UnitProperty::Caption, PROMPT_APPEND_FAILED);
        return;
    }
    DestroyUnit(PromptForm);
}

void PromptForm_CancelButton_Clicked()
{
    DestroyUnit(PromptForm);
}

void StartBlacklistCheck(UnitRef view, const Text& openedAddress)
{
    checkedView = view;
    checkedOpenedAddress = openedAddress;
    WriteUnitProperty(BrowserForm_BlacklistTimer, UnitProperty::Interval, BLACKLIST_CHECK_DELAY_MS);
}

void BrowserForm_BlacklistTimer_Tick()
{
    CheckAddressAgainstBlacklist();
}

void CheckAddressAgainstBlacklist()
{
    int page = PageOfView(checkedView);
    if (page < 0) {
        // The checked tab has been closed already.
        StopBlacklistCheck();
        return;
    }
    // The tab's own page address, never the address box: while the tab is shown the box
    // holds whatever the user is typing there.
    Text address = ReadUnitText(checkedView, UnitProperty::Address);
    if (address.empty())
        address = checkedOpenedAddress;
    if (address.empty()) {
        // An empty text occurs in any list and says nothing about the tab.
        StopBlacklistCheck();
        return;
    }
    if (FindText(BlacklistMatchText, address, 1, true) == -1) {
        // The box is emptied only while it still shows that address: what the user has
        // typed over it stays.
        bool shown = page == ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
        if (shown && ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content) == address)
            WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, Text());
        StopBlacklistCheck();
        return;
    }
    if (page == 0) {
        StopBlacklistCheck();  // the first tab can never be closed: nothing is left to decide
        return;
    }
    CloseBlacklistedTab(page);
    // The tab to its left is checked next, by its own address, down to the first tab.
    checkedView = TabWebViews[page - 1];
    checkedOpenedAddress.clear();
}
