#pragma once
// A settings store that can mirror every value into the cloud key-value store and take in the
// changes other devices made there.

#include "ZoduDideruz/AppServices/YAppSettings.h"

class YCloudAppSettings : public YAppSettings {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Whether a cloud key-value store exists on this system.
    virtual bool isCloudAvailable() = 0;
    // Turns mirroring on or off; always 0.
    virtual YResult setCloudEnabled(bool enabled) = 0;
    // 0.
    virtual int64_t reservedCloudResult();

protected:
    YCloudAppSettings() = default;
};
