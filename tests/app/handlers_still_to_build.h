// The handlers the forms bind that the program does not register yet. This list only
// shrinks: whoever lands a handler registers it in RegisterProgramHandlers (app/handlers.cpp)
// and removes its name here in the same commit. Empty once every form's handlers exist.
#pragma once

inline const char* const HANDLERS_STILL_TO_BUILD[] = {
    nullptr,  // keeps the array valid while it is empty
};
