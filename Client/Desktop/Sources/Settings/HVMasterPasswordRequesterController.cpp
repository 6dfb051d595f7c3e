#include "Client/Desktop/Sources/Settings/HVMasterPasswordRequesterController.h"

const YClassName HVMasterPasswordRequesterController::kClassName = "HVMasterPasswordRequesterController";

void* HVMasterPasswordRequesterController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
