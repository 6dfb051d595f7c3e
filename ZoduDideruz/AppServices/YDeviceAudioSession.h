#pragma once
// The audio-session interface that the sound channels call before they use audio. A desktop has
// nothing to set up: the default object (this class itself) accepts every request. A platform
// that needs more registers an implementation under "YDeviceAudioSession".

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YDeviceAudioSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDeviceAudioSession() = default;
    void* cast(YClassName name) const override;

    // A new object of the registered implementation, or a new default object when there is none.
    static YSmartPtr<YDeviceAudioSession> sharedSession();

    // Callers pass the modes 2, 3 and 4 with the option 0; a negative result is a failure. The
    // default answers 0.
    virtual YResult setMode(int32_t mode, int32_t option);
};
