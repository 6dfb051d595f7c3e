/*
 * Keeps the spelling of the notification name in one function, so that posters and observers
 * calling it cannot drift apart.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"

#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"

YSmartPtr<YString> HVAppSettingsChangedName()
{
    return YString::stringWithUTF8String("HVAppSettingsChanged");
}

void HVPostAppSettingsChanged()
{
    YNotificationCenter::defaultCenter()->postNotificationName(HVAppSettingsChangedName(), YNull::null(), nullptr);
}
