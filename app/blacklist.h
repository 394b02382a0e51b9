// The URL blacklist: a text file of addresses beside the program, read at start.
#pragma once

#include "platform/types.h"

constexpr const char* BLACKLIST_FILE = "\\ss.txt";
// The check runs this long after a page opens a new-window tab, then at this period.
constexpr int BLACKLIST_CHECK_DELAY_MS = 555;

// Reads the file into BlacklistText (without blanks) and BlacklistMatchText (a copy).
void LoadBlacklist();
