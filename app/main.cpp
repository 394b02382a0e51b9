// The program's entry: Windows hands over to the form runtime, which starts and then
// runs the program's own entry.
#include <windows.h>

#include "app/program.h"
#include "platform/form_runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RegisterProgramHandlers();
    return RunProgram(&ProgramEntry);
}
