// Watching a registry key for changes, so that values written once need not be written
// again until someone else changes or deletes them.
#pragma once

#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/types.h"

class RegistryKeyWatch {
public:
    // Watches the key and everything below it for new, changed or deleted values and
    // subkeys, from now on. False when the key cannot be opened.
    bool Arm(RegistryRoot root, const Text& keyPath);
    bool Armed() const { return static_cast<bool>(key_); }
    // True when a change has been seen since Arm, or when nothing is watched.
    bool Changed() const;
    void Disarm();

private:
    UniqueRegistryKey key_;
    UniqueKernelHandle event_;
};
