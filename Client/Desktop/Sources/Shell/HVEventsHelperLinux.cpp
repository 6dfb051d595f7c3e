#include "Client/Desktop/Sources/Shell/HVEventsHelperLinux.h"

#include "Client/Desktop/Sources/Shell/HVApplicationEvents.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVEventsHelperLinux::kClassName = "HVEventsHelperLinux";

namespace {

uint32_t HVEventsHelperLinuxFlags()
{
    HVUIBackend* backend = HVUIBackend::shared();
    return backend ? backend->currentModifierFlags() : 0;
}

} // namespace

YObject* HVEventsHelperLinux::create() { return new HVEventsHelperLinux; }

void HVEventsHelperLinux::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVEventsHelper::kClassName, &create, 1);
}

void* HVEventsHelperLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVEventsHelper::cast(name);
}

void HVEventsHelperLinux::lockKeyboard() { HVApplicationEvents::shared()->setKeyboardLockActive(true); }

void HVEventsHelperLinux::unlockKeyboard() { HVApplicationEvents::shared()->setKeyboardLockActive(false); }

bool HVEventsHelperLinux::isOptionKeyDown() { return HVEventsHelperLinuxFlags() & kHVEventModifierOption; }

bool HVEventsHelperLinux::isControlKeyDown() { return HVEventsHelperLinuxFlags() & kHVEventModifierControl; }

bool HVEventsHelperLinux::isCapsLockOn() { return HVEventsHelperLinuxFlags() & kHVEventModifierCapsLock; }
