#include "app/program.h"

#include <windows.h>

#include "app/layout.h"
#include "app/main_frame.h"
#include "app/program_globals.h"
#include "engine/engine_startup.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/text_ops.h"

int ProgramEntry()
{
    // The globals come before the engine: InitUiEngine loads the caption sprite into an
    // object created here.
    CreateGlobals();
    SetExitRoutine(&DestroyGlobals);
    StartRoutine();
    LoadStartForm(MainFrameForm);
    RunMessageLoop();
    return 0;
}

void CreateGlobals()
{
    InitProgramGlobals();
    CreateWindowRegistry();
}

void DestroyGlobals()
{
    FreeProgramGlobals();
    FreeWindowRegistry();
}

int StartRoutine()
{
    InitUiEngine();
    BrowserModuleInit();
    return 0;
}

void BrowserModuleInit() {}

void MainFrameForm_Window_Created()
{
    Text name = SINGLE_INSTANCE_NAME;
    EnsureSingleInstance(name);
    LoadForm(AddressBarPopup, MainFrameForm, false);
    LoadForm(StatusTextPopup, MainFrameForm, false);
    LoadForm(BrowserForm, MainFrameForm, false);
    // The toolbar does not exist yet: this places the three forms only. The moved event
    // the runtime raises after this handler places the buttons too.
    MainFrameForm_Window_Moved();
    SetUpSkinAndToolbar();
}

int EnsureSingleInstance(Text& name)
{
    name = TrimText(name);
    // Owned and never closed: its existence is what tells later instances that we run.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Top-level windows in Z order from the top; the first one carrying our mark is
        // the first instance's main frame. A window that carries another value is not.
        HWND h = GetWindow(GetDesktopWindow(), GW_CHILD);
        while (static_cast<LONG>(reinterpret_cast<LONG_PTR>(h)) > 0) {
            if (reinterpret_cast<LONG_PTR>(GetPropA(h, name.c_str())) == 1) {
                if (IsIconic(h))
                    ShowWindow(h, SW_RESTORE);
                SetForegroundWindow(h);
                break;
            }
            h = GetWindow(h, GW_HWNDNEXT);
        }
        CloseHandle(mutex);
        EndProgram(0);
    }
    SetPropA(UnitWindowHandle(MainFrameForm), name.c_str(), reinterpret_cast<HANDLE>(1));
    return 0;
}
