// The form runtime's fatal error: the one way a runtime failure ends the program.
#pragma once

#include "platform/types.h"

// Shows message in the runtime's error box (or, when the environment variable
// KESTOW_FATAL_TO_STDERR is set, writes it to standard error instead, for tests), runs
// the exit routine if it has not run yet, and ends the process. Never returns.
[[noreturn]] void FatalRuntimeError(const Text& message);
