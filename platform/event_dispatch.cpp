// Events raised into the application's handlers by the names the forms data binds them
// to, behind the exception barrier, with the stack of event sources.
#include <algorithm>
#include <string>

#include "platform/exception_barrier.h"
#include "platform/runtime_state.h"

namespace runtime {

namespace {

// What a fatal message names when a handler fails: the handler and the event it handled.
Text DescribeEvent(const Form& form, uint32_t unitId, int event, const EventBinding& binding)
{
    Text source = form.data->role;
    if (const Unit* unit = form.FindUnit(unitId))
        source += "_" + unit->data->role;
    return "事件处理程序“" + binding.handler + "”（" + source + " 的事件 " + std::to_string(event) + "）";
}

}  // namespace

EventResult RaiseEvent(Form& form, uint32_t unitId, int event, EventArgs args)
{
    const std::vector<EventBinding>* bindings = &form.data->bindings;
    if (unitId != 0) {
        Unit* unit = form.FindUnit(unitId);
        if (!unit)
            return std::nullopt;
        bindings = &unit->data->bindings;
    }
    const EventBinding* binding = nullptr;
    for (const EventBinding& b : *bindings)
        if (b.event == event)
            binding = &b;
    if (!binding)
        return std::nullopt;
    auto handler = State().handlers.find(binding->handler);
    if (handler == State().handlers.end() || !handler->second)
        return std::nullopt;

    EventHandler call = handler->second;  // the table may change inside the handler
    DispatchScope scope;
    ++form.busy;
    State().sources.push_back(UnitRef{form.data->id, unitId});
    EventResult result =
        CallBehindBarrier([&] { return call(args); }, [&] { return DescribeEvent(form, unitId, event, *binding); });
    State().sources.pop_back();
    --form.busy;
    return result;
}

EventResult RaiseUnitEvent(Unit& unit, int event, EventArgs args)
{
    // Units raise nothing while their form is being built or torn down, nor once destroyed.
    if (unit.id == 0 || !unit.form->eventsLive)
        return std::nullopt;
    return RaiseEvent(*unit.form, unit.id, event, std::move(args));
}

}  // namespace runtime

using namespace runtime;

void RegisterEventHandlers(std::initializer_list<NamedHandler> handlers)
{
    for (const NamedHandler& entry : handlers)
        RegisterEventHandler(entry.name, entry.handler);
}

void RegisterEventHandler(const char* name, EventHandler handler)
{
    if (name)
        State().handlers[name] = std::move(handler);
}

std::vector<std::string> UnregisteredHandlerNames()
{
    StartFormRuntime();
    const RuntimeState& state = State();
    std::vector<std::string> names;
    auto note = [&](const std::vector<EventBinding>& bindings) {
        for (const EventBinding& binding : bindings) {
            auto handler = state.handlers.find(binding.handler);
            if (handler != state.handlers.end() && handler->second)
                continue;
            if (std::find(names.begin(), names.end(), binding.handler) == names.end())
                names.push_back(binding.handler);
        }
    };
    for (const FormData& form : state.forms) {
        note(form.bindings);
        for (const UnitData& unit : form.units)
            note(unit.bindings);
    }
    return names;
}

UnitRef EventSourceUnit()
{
    const auto& sources = State().sources;
    return sources.empty() ? UnitRef{} : sources.back();
}
