/*
 * Gives the advanced settings window interface its class name and answers casts to that name.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAdvancedSettingsWindowController.h"

const YClassName HVAdvancedSettingsWindowController::kClassName = "HVAdvancedSettingsWindowController";

void* HVAdvancedSettingsWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
