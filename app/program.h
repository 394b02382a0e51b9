// The program's spine: the start order, the globals' creation and freeing, the start
// form's created handler and the single-instance guard.
#pragma once

#include "platform/types.h"

// The program's entry from the form runtime, which has started and read its forms block
// by then: globals, exit routine, engine start, the start form, the message loop.
int ProgramEntry();

void CreateGlobals();
// The exit routine: the runtime runs it exactly once, however the program ends.
void DestroyGlobals();
int StartRoutine();
void BrowserModuleInit();

// Binds the application's handlers to the names the forms data uses; called before the
// runtime starts, so that the start form's events find them.
void RegisterProgramHandlers();

void MainFrameForm_Window_Created();

// 0 when this is the first instance. Any other instance brings the first one forward
// and ends here with exit code 0. name is trimmed in place.
int EnsureSingleInstance(Text& name);
