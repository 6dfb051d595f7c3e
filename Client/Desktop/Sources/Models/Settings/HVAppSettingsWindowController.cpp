/*
 * Gives the preferences window interface its class name and answers casts to that name.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"

const YClassName HVAppSettingsWindowController::kClassName = "HVAppSettingsWindowController";

void* HVAppSettingsWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
