/*
 * Answers casts to the pasteboard's class name and passes others to YObject.
 */
#include "Engine/Clipboard/HVPasteboard.h"

const YClassName HVPasteboard::kClassName = "HVPasteboard";

void* HVPasteboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
