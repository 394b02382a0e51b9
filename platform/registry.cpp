#include "platform/registry.h"

#include "platform/handles.h"
#include "platform/text_ops.h"

#include <windows.h>

namespace {

struct KeyAndName {
    Text key;
    Text name;  // empty: the key's default value
};

KeyAndName SplitValuePath(const Text& path)
{
    size_t last = FindLastCharacterOf(path, "\\");
    if (last == Text::npos)
        return {Text(), path};
    return {path.substr(0, last), path.substr(last + 1)};
}

// Opens the key of a value path under root, for writing (created when missing) or for
// reading; name receives the value's name.
bool OpenValueKey(RegistryRoot root, const Text& path, bool forWriting, UniqueRegistryKey& key, Text& name)
{
    HKEY rootKey = RegistryRootKey(root);
    if (!rootKey)
        return false;
    KeyAndName target = SplitValuePath(path.c_str());
    name = target.name;
    LONG status = forWriting ? RegCreateKeyExA(rootKey, target.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_SET_VALUE, nullptr, key.put(), nullptr)
                             : RegOpenKeyExA(rootKey, target.key.c_str(), 0, KEY_QUERY_VALUE, key.put());
    return status == ERROR_SUCCESS;
}

}  // namespace

HKEY RegistryRootKey(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentConfig:
        return HKEY_CURRENT_CONFIG;
    case RegistryRoot::CurrentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
        return HKEY_USERS;
    }
    return nullptr;
}

bool WriteRegistryValue(RegistryRoot root, const Text& path, const Text& value)
{
    UniqueRegistryKey key;
    Text name;
    if (!OpenValueKey(root, path, true, key, name))
        return false;
    const char* data = value.c_str();
    DWORD size = static_cast<DWORD>(std::char_traits<char>::length(data) + 1);
    return RegSetValueExA(key.get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

Text ReadRegistryValue(RegistryRoot root, const Text& path, const Text& fallback)
{
    UniqueRegistryKey key;
    Text valueName;
    if (!OpenValueKey(root, path, false, key, valueName))
        return fallback;
    const char* name = valueName.empty() ? nullptr : valueName.c_str();
    // The value can change between the size query and the read: retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return fallback;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return fallback;
        Text data(size + 1, '\0');
        LONG status = RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return fallback;
        // Stored data need not carry its terminating zero; the text ends at the first one.
        data.resize(size);
        return Text(data.c_str());
    }
    return fallback;
}
