/*
 * Rethrows the exception in flight to read its message by type, then ends the program with it.
 */
#include "platform/exception_barrier.h"

#include "platform/fatal_error.h"

void FailOnUncaughtException(const Text& what)
{
    Text reason;
    try {
        throw;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "未知异常";
    }
    FatalRuntimeError("运行时错误：" + what + "中发生未处理的异常（" + reason + "），程序无法继续运行。");
}
