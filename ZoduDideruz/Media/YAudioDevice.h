#pragma once
// One sound device of the system, as a device back end lists it.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

class YArray;

class YAudioDevice : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // "YAudioDevice: name: " and the name.
    YSmartPtr<YString> description() const override;

    // The base answers "YAudioDevice".
    virtual YSmartPtr<YString> name() const;
    // The base has none.
    virtual YSmartPtr<YString> uid() const;
    // The base answers -7.
    virtual YResult makeDefaultInput();
    virtual YResult makeDefaultOutput();
    virtual bool hasInput() const = 0;
    virtual bool hasOutput() const = 0;
    // The media types the device can capture (YArray of YMediaType).
    virtual YSmartPtr<YArray> inputTypes() const = 0;

protected:
    YAudioDevice() = default;
};
