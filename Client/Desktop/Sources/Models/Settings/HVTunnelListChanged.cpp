/*
 * Keeps the notification's name in one function, so the poster and its observers cannot drift
 * apart in spelling.
 */
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"

#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"

YSmartPtr<YString> HVTunnelListChangedName()
{
    return YString::stringWithUTF8String("tunnelListChanged");
}

void HVPostTunnelListChanged()
{
    YNotificationCenter::defaultCenter()->postNotificationName(HVTunnelListChangedName(), YNull::null(), nullptr);
}
