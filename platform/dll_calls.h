// Late-bound calls of declared DLL functions. A declared library is looked for first in
// the load directory (when one is set), then beside the program, then in the system's
// default directories (never in the current directory). It is loaded on its first use
// and stays loaded for the life of the process. A library or function that cannot be
// found is the runtime's fatal error: "无法找到指定DLL库文件“library”中的输出命令“function”".
#pragma once

#include "platform/types.h"

#include <windows.h>

#include <utility>

// Sets the directory searched first for declared libraries ("" = none) and returns the
// previous one. A trailing backslash is optional.
Text SetDllLoadDirectory(const Text& directory);

// The address of function in library, loading the library when needed. Never returns
// null: when either cannot be found, the program ends with the runtime's fatal message.
FARPROC ResolveDeclaredFunction(const Text& library, const Text& function);

// A declared DLL function of type FunctionPointer (with its calling convention, e.g.
// BOOL (WINAPI*)(int, DWORD)), resolved on its first call:
//     static DeclaredFunction<BOOL (WINAPI*)(DWORD)> streamFree("bass.dll", "BASS_StreamFree");
//     BOOL ok = streamFree(handle);
template <typename FunctionPointer>
class DeclaredFunction {
public:
    // library and function must outlive the object (string literals do).
    DeclaredFunction(const char* library, const char* function) : library_(library), function_(function) {}

    template <typename... Args>
    auto operator()(Args&&... args)
    {
        return Get()(std::forward<Args>(args)...);
    }

    FunctionPointer Get()
    {
        if (!address_)
            address_ = reinterpret_cast<FunctionPointer>(
                reinterpret_cast<void*>(ResolveDeclaredFunction(library_, function_)));
        return address_;
    }

private:
    const char* library_;
    const char* function_;
    FunctionPointer address_ = nullptr;
};
