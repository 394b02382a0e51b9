// The URL blacklist: a text file of addresses beside the program, read at start,
// appended to from the prompt, and checked against the tabs that pages open.
#pragma once

#include "platform/types.h"

constexpr const char* BLACKLIST_FILE = "\\ss.txt";
// The check runs this long after a page opens a new-window tab, then at this period.
constexpr int BLACKLIST_CHECK_DELAY_MS = 555;

constexpr const char* PROMPT_QUESTION_START = "是否将该网址";
constexpr const char* PROMPT_QUESTION_END = "加入黑名单？";
// Shown in the prompt, which stays open, when the file could not be written.
constexpr const char* PROMPT_APPEND_FAILED = "无法写入黑名单文件，该网址未能加入黑名单。";

// Reads the file into BlacklistText (without blanks) and BlacklistMatchText (a copy).
void LoadBlacklist();

// The bytes that add address behind a file whose last byte is lastByte (none for an
// empty or missing file): the address itself, after a CR LF when the old content does
// not end in a line break, so that two addresses never run together into a third.
ByteSet BlacklistAppendBytes(const Text& address, int lastByte);

// Appends address to the file beside the program. False when it could not be written;
// the file's old bytes stay as they were either way.
bool AppendAddressToBlacklistFile(const Text& address);

// Starts (or restarts) the check for the tab whose web view is view, opened on
// openedAddress, first in 555 ms.
void StartBlacklistCheck(UnitRef view, const Text& openedAddress);
// One check of the checked tab's own page address (the one its view reports, or the one
// it was opened on while the view reports none): closes the tab while its address is
// listed and goes on with the tab to its left; stops once an address is not listed, when
// the tab has no address, when the tab is gone, and at the first tab, which stays.
void CheckAddressAgainstBlacklist();

void PromptForm_Window_Created();
void PromptForm_OkButton_Clicked();
void PromptForm_CancelButton_Clicked();
void BrowserForm_BlacklistTimer_Tick();
