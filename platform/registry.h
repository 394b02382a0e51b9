// Registry string values, addressed the way the browser writes them: one text that joins
// the key path and the value name with a backslash. A path ending in "\" names the key's
// default value; otherwise the part after the last "\" is the value name. Missing keys
// are created on write.
#pragma once

#include <windows.h>

#include "platform/types.h"

// Registry roots by the numbers the runtime gives them.
enum class RegistryRoot : int {
    ClassesRoot = 1,
    CurrentConfig = 2,
    CurrentUser = 3,
    LocalMachine = 4,
    Users = 5,
};

// The predefined key of a root; null for a number that names none.
HKEY RegistryRootKey(RegistryRoot root);

// Writes value as REG_SZ. False when the root is unknown, the key cannot be created or
// opened for writing, or the write fails.
bool WriteRegistryValue(RegistryRoot root, const Text& path, const Text& value);

// Reads a REG_SZ or REG_EXPAND_SZ value (not expanded). Missing, or of another type: the
// fallback.
Text ReadRegistryValue(RegistryRoot root, const Text& path, const Text& fallback = Text());
