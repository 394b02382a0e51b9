// The browser's housekeeping: while idle, its registration as the Start menu's internet
// client and the clean-up of the browser cache; closing the browser form ends the program.
#pragma once

#include <vector>

#include "platform/types.h"

constexpr const char* START_MENU_INTERNET_KEY = "SOFTWARE\\Clients\\StartMenuInternet";
// The name of the client key the program registers, which the default value names.
constexpr const char* BROWSER_CLIENT_NAME = "Kestow.exe";

// A registry value under HKEY_LOCAL_MACHINE: key path and value name joined by a
// backslash (a trailing one names the key's default value), and its text.
struct RegistryEntry {
    Text path;
    Text data;
};

// The command the shell runs to open the browser: the configured program, or when none
// is configured the running program, as one double-quoted path, so that blanks in it
// cannot make the shell run another program.
Text OpenCommandFor(const Text& configured, const Text& programPath);

// The three registration values, in the order they are written.
std::vector<RegistryEntry> BrowserRegistrationValues(const Text& openCommand);

// The running program's full path.
Text ProgramPath();

// SetProcessWorkingSetSize(current process, -1, -1): Windows trims the working set.
void TrimWorkingSet();

void MainFrameForm_Window_Idle(int idleTime);
void BrowserForm_Window_Idle(int idleTime);
void BrowserForm_Window_MayClose();
