/*
 * Supplies the class name and cast for the file chooser interface, whose other calls are pure
 * virtual.
 */
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

const YClassName YPlatformFilePanel::kClassName = "YPlatformFilePanel";

void* YPlatformFilePanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
