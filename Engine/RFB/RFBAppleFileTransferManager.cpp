/*
 * Answers a run-time cast for its own class name and leaves others to YObject.
 */
#include "Engine/RFB/RFBAppleFileTransferManager.h"

const YClassName RFBAppleFileTransferManager::kClassName = "RFBAppleFileTransferManager";

void* RFBAppleFileTransferManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
