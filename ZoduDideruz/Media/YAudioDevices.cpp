/*
 * Gives back ends the input and output lists for free: both filter whatever the virtual devices()
 * returns, so overriding that one method is enough to fill them.
 */
#include "ZoduDideruz/Media/YAudioDevices.h"

#include "ZoduDideruz/Media/YAudioDevice.h"

#include "RizuDuvadudova/YMutableArray.h"

const YClassName YAudioDevices::kClassName = "YAudioDevices";

void* YAudioDevices::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YArray> YAudioDevices::devices() const { return nullptr; }

YSmartPtr<YArray> YAudioDevices::devicesWith(bool (YAudioDevice::*test)() const) const
{
    YSmartPtr<YArray> all = devices();
    // No list at all stays null, while a list without a match gives an empty array.
    if (!all) return nullptr;
    YSmartPtr<YMutableArray> chosen = YMutableArray::array();
    for (uint64_t index = 0; index < all->count(); ++index) {
        // Elements that aren't audio devices are skipped.
        YAudioDevice* device = YCastPtr<YAudioDevice>(all->objectAtIndex(index));
        if (device && (device->*test)()) chosen->addObject(device);
    }
    return chosen;
}

// The member pointer still calls the device's own override.
YSmartPtr<YArray> YAudioDevices::inputDevices() const { return devicesWith(&YAudioDevice::hasInput); }

YSmartPtr<YArray> YAudioDevices::outputDevices() const { return devicesWith(&YAudioDevice::hasOutput); }

YSmartPtr<YAudioDevice> YAudioDevices::defaultInputDevice() const { return nullptr; }

YSmartPtr<YAudioDevice> YAudioDevices::defaultOutputDevice() const { return nullptr; }
