// The program's handler table against its forms: every handler name a form binds is
// registered by RegisterProgramHandlers, except the ones listed as still to be built. A
// misspelt name in a form file, or a handler registered under another name, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "handlers_still_to_build.h"
#include "platform/form_runtime.h"
#include "platform/forms_data.h"
#include "platform/resources.h"

namespace {

std::set<std::string> StillToBuild()
{
    std::set<std::string> names;
    for (const char* name : HANDLERS_STILL_TO_BUILD)
        if (name)
            names.insert(name);
    return names;
}

// The names bound in the stored forms, read with the parser alone.
std::set<std::string> BoundNames()
{
    ByteSet block;
    EXPECT_TRUE(ReadDataResource("KESTOW_FORMS", block));
    std::vector<FormData> forms;
    std::string error;
    EXPECT_TRUE(ParseFormsBlock(std::string(block.begin(), block.end()), forms, error)) << error;
    std::set<std::string> names;
    for (const FormData& form : forms) {
        for (const EventBinding& binding : form.bindings)
            names.insert(binding.handler);
        for (const UnitData& unit : form.units)
            for (const EventBinding& binding : unit.bindings)
                names.insert(binding.handler);
    }
    return names;
}

TEST(HandlerTable, EveryBoundHandlerIsRegisteredOrStillToBeBuilt)
{
    RegisterProgramHandlers();
    const std::vector<std::string> unregistered = UnregisteredHandlerNames();
    const std::set<std::string> toBuild = StillToBuild();
    const std::set<std::string> bound = BoundNames();
    // The seven forms bind 33 handlers, all told.
    EXPECT_EQ(bound.size(), 33u);
    for (const std::string& name : unregistered) {
        EXPECT_TRUE(bound.count(name)) << name;
        EXPECT_TRUE(toBuild.count(name)) << "a form binds \"" << name
                                         << "\", which nothing registers: a misspelling, or a handler to build";
    }
    for (const std::string& name : toBuild) {
        EXPECT_TRUE(bound.count(name)) << "\"" << name << "\" is bound by no form";
        EXPECT_NE(std::find(unregistered.begin(), unregistered.end(), name), unregistered.end())
            << "\"" << name << "\" is registered now: take it off handlers_still_to_build.h";
    }
}

// The runtime's own list names exactly the bound names nobody registered.
TEST(HandlerTable, TheRuntimeNamesUnregisteredHandlers)
{
    RegisterProgramHandlers();
    RegisterEventHandler("AboutForm_EnglishRadio_Clicked", EventHandler());  // unregistered again
    const std::vector<std::string> unregistered = UnregisteredHandlerNames();
    EXPECT_NE(std::find(unregistered.begin(), unregistered.end(), "AboutForm_EnglishRadio_Clicked"),
              unregistered.end());
    EXPECT_EQ(std::count(unregistered.begin(), unregistered.end(), "AboutForm_EnglishRadio_Clicked"), 1);
    RegisterProgramHandlers();
    const std::vector<std::string> again = UnregisteredHandlerNames();
    EXPECT_EQ(std::find(again.begin(), again.end(), "AboutForm_EnglishRadio_Clicked"), again.end());
}

}  // namespace
