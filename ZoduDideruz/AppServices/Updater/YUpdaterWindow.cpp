#include "ZoduDideruz/AppServices/Updater/YUpdaterWindow.h"

const YClassName YUpdaterWindow::kClassName = "YUpdaterWindow";

void* YUpdaterWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
