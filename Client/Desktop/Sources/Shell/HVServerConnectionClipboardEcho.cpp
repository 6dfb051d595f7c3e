/*
 * Reads and clears a flag, not a count: repeated expectations yield one take.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionClipboardEcho.h"

bool HVServerConnectionClipboardEcho::take()
{
    if (!expected_) return false;
    expected_ = false;
    return true;
}
