#include "platform/registry_watch.h"

namespace {

HKEY WatchedRoot(RegistryRoot root)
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

}  // namespace

bool RegistryKeyWatch::Arm(RegistryRoot root, const Text& keyPath)
{
    Disarm();
    HKEY rootKey = WatchedRoot(root);
    if (!rootKey || RegOpenKeyExA(rootKey, keyPath.c_str(), 0, KEY_NOTIFY, key_.put()) != ERROR_SUCCESS) {
        key_.release();
        return false;
    }
    event_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const DWORD filter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    if (!event_ || RegNotifyChangeKeyValue(key_.get(), TRUE, filter, event_.get(), TRUE) != ERROR_SUCCESS) {
        Disarm();
        return false;
    }
    return true;
}

bool RegistryKeyWatch::Changed() const
{
    if (!key_ || !event_)
        return true;
    return WaitForSingleObject(event_.get(), 0) != WAIT_TIMEOUT;
}

void RegistryKeyWatch::Disarm()
{
    key_.reset();
    event_.reset();
}
