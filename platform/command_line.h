// The program's command-line arguments.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// The arguments of this process without the program path, quotes removed, as ANSI texts
// (characters the ANSI code page cannot hold become "?").
std::vector<Text> GetCommandLineArgs();

// Splits a whole command line (program path first) the way Windows programs do:
// the program path ends at the next blank, or at the closing quote when it starts with
// one, and knows no escapes; the arguments are separated by spaces and tabs, quotes group
// and are removed, 2n backslashes before a quote give n backslashes, 2n+1 give n and a
// literal quote, other backslashes are literal, and "" inside quotes is a literal quote.
// An unclosed quote runs to the end of the line. An empty line or one of blanks only has
// no arguments. The wide text is parsed before conversion, so a double-byte character
// whose trail byte is "\" or "\"" in code page 936 is never taken for one.
std::vector<Text> SplitCommandLineArgs(const std::wstring& commandLine);
