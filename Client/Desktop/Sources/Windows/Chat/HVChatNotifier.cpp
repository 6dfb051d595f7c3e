/*
 * Answers type queries by class name, passing other names on to YObject.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatNotifier.h"

const YClassName HVChatNotifier::kClassName = "HVChatNotifier";

void* HVChatNotifier::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
