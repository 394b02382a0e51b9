// The one barrier between code that may throw and a caller that must never see it: the
// runtime calling the application's handlers, and Windows calling the platform's window
// procedures and COM methods. An exception that reaches the barrier ends the program
// through FatalRuntimeError, naming what failed and the exception's own message, instead
// of unwinding into USER32 or COM, which ends in std::terminate without a word.
#pragma once

#include <windows.h>

#include <exception>
#include <utility>

#include "platform/types.h"

// Ends the program for an exception caught while running `what` (a handler, a window
// procedure, a COM method). Call it from inside a catch block only.
[[noreturn]] void FailOnUncaughtException(const Text& what);

// Runs body and returns its result; an exception escaping body is fatal. `describe` is
// called only then, and gives what was running.
template <typename Body, typename Describe>
decltype(auto) CallBehindBarrier(Body&& body, Describe&& describe)
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        FailOnUncaughtException(std::forward<Describe>(describe)());
    }
}

// A window procedure behind the barrier: procedure names it in the message.
template <typename Body>
LRESULT WindowProcedureBehindBarrier(const char* procedure, UINT message, Body&& body)
{
    return CallBehindBarrier(std::forward<Body>(body), [&] {
        char number[16] = {};
        wsprintfA(number, "0x%04X", message);
        return Text("窗口过程 ") + procedure + "（消息 " + number + "）";
    });
}
