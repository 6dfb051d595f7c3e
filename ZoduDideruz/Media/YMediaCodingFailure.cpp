/*
 * Prints a failure when verbosity exceeds 2 and passes the result on unchanged either way.
 */
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YConsole.h"

YResult YMediaCodingFailure(const char* source, int32_t line, YResult result)
{
    if (YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", source, line, result, YResultMessage(result));
    return result;
}
