#include "Client/Desktop/Sources/Settings/HVAppSettingsWindowController.h"

const YClassName HVAppSettingsWindowController::kClassName = "HVAppSettingsWindowController";

void* HVAppSettingsWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
