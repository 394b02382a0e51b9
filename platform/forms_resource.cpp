// The forms block in the program's resources, read and parsed once at start; a missing
// or damaged block ends the program with the runtime's message.
#include "platform/fatal_error.h"
#include "platform/resources.h"
#include "platform/runtime_state.h"

namespace runtime {

namespace {

Text ModuleBaseName()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p; p = CharNextA(p))
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

}  // namespace

void LoadFormsBlock()
{
    RuntimeState& state = State();
    ByteSet block;
    bool found = ReadDataResource("KESTOW_FORMS", block);
    std::string error;
    if (!found)
        error = "no forms resource";
    if (found && ParseFormsBlock(std::string(block.begin(), block.end()), state.forms, error))
        return;
    state.forms.clear();
    FatalRuntimeError("程序“" + ModuleBaseName() + "”的窗体数据缺失或已损坏（" + error + "），无法运行。");
}

}  // namespace runtime
