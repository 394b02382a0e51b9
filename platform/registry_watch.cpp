/*
 * Opens a registry key for notification and polls an event that the system signals on a change;
 * key and event are held together from Arm to Disarm, and arming again starts over.
 */
#include "platform/registry_watch.h"

bool RegistryKeyWatch::Arm(RegistryRoot root, const Text& keyPath)
{
    Disarm();
    HKEY rootKey = RegistryRootKey(root);
    if (!rootKey || RegOpenKeyExA(rootKey, keyPath.c_str(), 0, KEY_NOTIFY, key_.put()) != ERROR_SUCCESS) {
        key_.release();
        return false;
    }
    // Manual reset: once signalled the event stays so, and Changed keeps answering true until the
    // next Arm.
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
