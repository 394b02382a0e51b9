#include "platform/resources.h"

#include <windows.h>

bool ReadDataResource(const char* name, ByteSet& bytes)
{
    bytes.clear();
    HRSRC resource = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!resource)
        return false;
    // A resource needs no unlocking or freeing: it stays mapped with the module.
    HGLOBAL loaded = LoadResource(nullptr, resource);
    DWORD size = SizeofResource(nullptr, resource);
    const auto* data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    if (!data)
        return false;
    bytes.assign(data, data + size);
    return true;
}
