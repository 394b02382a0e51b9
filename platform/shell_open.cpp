#include "platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

bool OpenUrlInShell(const Text& url)
{
    if (url.empty())
        return false;
    // ShellExecute answers a value above 32 when it accepted the request.
    HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
