#include "RizuDuvadudova/YNotification.h"

const YClassName YNotification::kClassName = "YNotification";

YNotification::YNotification(YString* name, YObject* sender, YDictionary* userInfo)
    : name_(name), sender_(sender), userInfo_(userInfo)
{
}

void* YNotification::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
