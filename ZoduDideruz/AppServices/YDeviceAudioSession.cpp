#include "ZoduDideruz/AppServices/YDeviceAudioSession.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YDeviceAudioSession::kClassName = "YDeviceAudioSession";

void* YDeviceAudioSession::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YDeviceAudioSession> YDeviceAudioSession::sharedSession()
{
    YSmartPtr<YDeviceAudioSession> session =
        YCast<YDeviceAudioSession>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0));
    return session ? session : YMake<YDeviceAudioSession>();
}

YResult YDeviceAudioSession::setMode(int32_t, int32_t)
{
    return kYResultOK;
}
