// A fresh folder under the temporary directory, removed with everything in it when the
// test is done.
#pragma once

#include "platform/types.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = Text(base) + "kestow-services-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "-" + std::to_string(counter_++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder()
    {
        // SHFileOperation wants a list ending in two zero bytes.
        Text from = path_ + '\0';
        SHFILEOPSTRUCTA operation{};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NO_UI;
        SHFileOperationA(&operation);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const Text& path() const { return path_; }
    Text File(const Text& name) const { return path_ + "\\" + name; }

private:
    Text path_;
    static inline int counter_ = 0;
};
