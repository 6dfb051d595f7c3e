/*
 * Answers a cast to the requester's own class name with the object itself and leaves other names
 * to YObject.
 */
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"

const YClassName HVMasterPasswordRequesterController::kClassName = "HVMasterPasswordRequesterController";

void* HVMasterPasswordRequesterController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
