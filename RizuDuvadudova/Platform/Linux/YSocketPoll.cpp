/*
 * Gets the platform's poller from the class factory and supplies the defaults for the optional
 * abilities. A back end without waking, an outer descriptor or timers inherits answers that say
 * so, and overrides them as a group when it has the ability.
 */
#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YSocketPoll::kClassName = "YSocketPoll";

YSmartPtr<YSocketPoll> YSocketPoll::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory) return nullptr;
    return YCast<YSocketPoll>(factory->createInstance(true, kClassName, 0));
}

void* YSocketPoll::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YSocketPoll::canWakeUp() const { return false; }
int YSocketPoll::descriptor() const { return -1; }
void YSocketPoll::wakeUp() {}
bool YSocketPoll::supportsTimers() const { return false; }
// The identifier is left unwritten.
YResult YSocketPoll::addTimer(uint64_t*, bool, void*, double) { return kYResultNotImplemented; }
YResult YSocketPoll::removeTimer(uint64_t) { return kYResultNotImplemented; }
