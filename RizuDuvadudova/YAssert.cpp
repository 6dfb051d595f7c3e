/*
 * Prints one console line when a condition is false, with or without a message, and then returns.
 */
#include "RizuDuvadudova/YAssert.h"

#include "RizuDuvadudova/YConsole.h"

void YAssert(bool condition, const char* message, const char* file, int line)
{
    if (!condition) YConsolePrint("ASSERTION FAILED at %s:%d - %s", file, line, message);
}

void YAssert(bool condition, const char* file, int line)
{
    if (!condition) YConsolePrint("ASSERTION FAILED at %s:%d", file, line);
}
