#include "platform/dll_calls.h"

#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/text_ops.h"

#include <map>
#include <mutex>

namespace {

std::mutex& LoaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

Text& LoadDirectory()
{
    static Text directory;
    return directory;
}

// Libraries loaded for declared functions, by their name as declared (ASCII letters
// folded). They are never freed: a resolved address must stay valid for the process.
std::map<Text, HMODULE>& LoadedLibraries()
{
    static std::map<Text, HMODULE> libraries;
    return libraries;
}

Text JoinPath(const Text& directory, const Text& name)
{
    bool endsWithSeparator = !directory.empty() && FindLastCharacterOf(directory, "\\/") == directory.size() - 1;
    return endsWithSeparator ? directory + name : directory + "\\" + name;
}

HMODULE LoadFromDirectory(const Text& directory, const Text& library)
{
    if (directory.empty())
        return nullptr;
    // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own
    // dependencies resolve from its directory too, as a plug-in folder expects; with a
    // relative one its behaviour is undefined, so the path is made full first.
    Text path = JoinPath(directory, library);
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    if (length == 0 || length >= sizeof(full))
        return nullptr;
    return LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadFromDefaultDirectories(const Text& library)
{
    // The system's default directories, without the current directory and PATH, where
    // anyone could have placed a library of that name.
    HMODULE module = LoadLibraryExA(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without the LOAD_LIBRARY_SEARCH flags: keep the current directory out
        // of the classic search order instead.
        SetDllDirectoryA("");
        module = LoadLibraryA(library.c_str());
    }
    return module;
}

HMODULE LoadDeclaredLibrary(const Text& library)
{
    Text key = FoldAsciiCase(library);
    auto& libraries = LoadedLibraries();
    auto found = libraries.find(key);
    if (found != libraries.end())
        return found->second;
    HMODULE module = LoadFromDirectory(LoadDirectory(), library);
    if (!module)
        module = LoadFromDirectory(ProgramDirectory(), library);
    if (!module)
        module = LoadFromDefaultDirectories(library);
    if (module)
        libraries.emplace(key, module);
    return module;
}

[[noreturn]] void DeclaredFunctionMissing(const Text& library, const Text& function)
{
    FatalRuntimeError("无法找到指定DLL库文件“" + library + "”中的输出命令“" + function + "”");
}

}  // namespace

Text SetDllLoadDirectory(const Text& directory)
{
    std::lock_guard<std::mutex> lock(LoaderMutex());
    Text previous = LoadDirectory();
    LoadDirectory() = directory.c_str();
    return previous;
}

FARPROC ResolveDeclaredFunction(const Text& library, const Text& function)
{
    FARPROC address = nullptr;
    {
        std::lock_guard<std::mutex> lock(LoaderMutex());
        if (!library.empty() && !function.empty()) {
            HMODULE module = LoadDeclaredLibrary(library.c_str());
            if (module)
                address = GetProcAddress(module, function.c_str());
        }
    }
    if (!address)
        DeclaredFunctionMissing(library, function);
    return address;
}
