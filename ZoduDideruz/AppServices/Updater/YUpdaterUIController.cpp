/*
 * Resolves a cast to this interface by class name, leaving other names to YObject.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdaterUIController.h"

const YClassName YUpdaterUIController::kClassName = "YUpdaterUIController";

void* YUpdaterUIController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
