// Opening an address with the shell's "open" verb, normally in the system's default browser.
#pragma once

#include "platform/types.h"

// True when the shell accepted the request.
bool OpenUrlInShell(const Text& url);
