// Test handlers for every name the stored forms bind: each call is recorded with its
// arguments, the unit that raised it and whether that unit's form was visible.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/form_runtime.h"

struct RecordedCall {
    std::string name;
    std::vector<int> args;
    UnitRef source;
    bool formVisible = false;
};

std::vector<RecordedCall>& RecordedCalls();
// Answers the recorders give, by handler name; a name not here answers nothing.
std::map<std::string, int>& RecorderAnswers();
int CallCount(const std::string& name);
const RecordedCall* LastCall(const std::string& name);

// Starts the runtime and registers the recorders (once).
void StartRuntimeWithRecorders();
// Dispatches this thread's messages for ms milliseconds.
void Pump(int ms);
// Unloads every form and lets the destruction run.
void UnloadAllForms();
