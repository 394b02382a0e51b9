// The form runtime's own state: the stored forms, the registered handlers, the loaded
// forms, the exit routine and the stack of event sources. One instance for the process,
// reached from the runtime's files only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form_internal.h"

namespace runtime {

struct RuntimeState {
    bool started = false;
    std::vector<FormData> forms;
    std::map<std::string, EventHandler> handlers;
    std::vector<std::unique_ptr<Form>> loaded;    // in load order
    std::vector<std::unique_ptr<Form>> unloaded;  // freed once no handler can see them
    void (*exitRoutine)() = nullptr;
    bool exitRan = false;
    std::vector<UnitRef> sources;
    int dispatchDepth = 0;
    UniqueGdiObject defaultFont;
};

RuntimeState& State();

// The stored form with that id, or null.
const FormData* StoredForm(uint32_t id);
// The loaded form with that id, or null.
Form* LoadedForm(uint32_t id);

// Keeps forms that were unloaded inside a handler alive until no handler runs.
struct DispatchScope {
    DispatchScope() { ++State().dispatchDepth; }
    ~DispatchScope() { --State().dispatchDepth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Frees the forms unloaded inside handlers, once no handler runs.
void FreeUnloadedForms();

}  // namespace runtime
