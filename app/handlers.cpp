// Every handler the forms data binds an event to, under the name it is bound by.
#include "app/program.h"
#include "platform/form_runtime.h"

void RegisterProgramHandlers()
{
    RegisterEventHandlers({
        KESTOW_EVENT_HANDLER(MainFrameForm_Window_Created),
    });
}
