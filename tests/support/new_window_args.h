// The arguments NewWindow2 carries, as the control raises them: the cancel flag and the
// new window's dispatch, both by reference, in reverse order as a dispatch call takes them.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

inline std::vector<VARIANTARG> NewWindow2Args(VARIANT_BOOL* cancel, IDispatch** newWindow)
{
    std::vector<VARIANTARG> args(2);
    for (auto& a : args)
        VariantInit(&a);
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = cancel;
    args[1].vt = VT_BYREF | VT_DISPATCH;
    args[1].ppdispVal = newWindow;
    return args;
}
