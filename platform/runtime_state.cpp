/*
 * Holds the process's one runtime state and finds things in it by walking its lists: stored and
 * loaded forms by id, then a form's units by id or window. The plain lookups answer null on a
 * miss, while RequireForm reports a fatal error.
 */
#include "platform/runtime_state.h"

#include "platform/fatal_error.h"

namespace runtime {

RuntimeState& State()
{
    static RuntimeState state;
    return state;
}

const FormData* StoredForm(uint32_t id)
{
    for (const FormData& form : State().forms)
        if (form.id == id)
            return &form;
    return nullptr;
}

Form* LoadedForm(uint32_t id)
{
    for (auto& form : State().loaded)
        if (form->data->id == id)
            return form.get();
    return nullptr;
}

void FreeUnloadedForms()
{
    // A handler higher up the stack may still be using its unloaded form, so the list is emptied
    // only at depth 0.
    if (State().dispatchDepth == 0)
        State().unloaded.clear();
}

Form* FindLoadedForm(uint32_t formId)
{
    return LoadedForm(formId);
}

Unit* Form::FindUnit(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    for (auto& unit : units)
        if (unit->id == id)
            return unit.get();
    return nullptr;
}

Unit* Form::FindUnitByWindow(HWND hwnd) const
{
    if (!hwnd)
        return nullptr;
    for (auto& unit : units)
        if (unit->window == hwnd)
            return unit.get();
    return nullptr;
}

Form* RequireForm(UnitRef ref)
{
    Form* form = LoadedForm(ref.formId);
    if (form)
        return form;
    const FormData* data = StoredForm(ref.formId);
    Text name = data ? Text(data->role) : std::to_string(ref.formId);
    FatalRuntimeError("窗口“" + name + "”尚未载入，不能使用它或它的组件。");
}

Unit* RequireUnit(UnitRef ref)
{
    // Only the form is required: a unit id of 0, or one the form lacks, still gives null.
    Form* form = RequireForm(ref);
    return form->FindUnit(ref.unitId);
}

}  // namespace runtime
