#pragma once
// Sound capture; a back end registers under "YAudioIn". Captured blocks go to the handlers of
// sampleCallback (on the back end's own thread); failures to those of failureCallback.

#include "ZoduDideruz/Media/YMediaFactory.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

class YArray;
class YAudioDevice;
class YMediaSample;
class YMediaType;

class YAudioIn : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Capture states.
    static constexpr int32_t kStateStop = 0;
    static constexpr int32_t kStateStart = 1;
    static constexpr int32_t kStatePause = 2;

    Y_MEDIA_CREATE(YAudioIn)
    void* cast(YClassName name) const override;

    // (audio input, captured sample) for every captured block.
    YCallback<YAudioIn*, YMediaSample*> sampleCallback;
    // (audio input, result code); no back end of this system raises it.
    YCallback<YAudioIn*, YResult> failureCallback;

    // The base answers -7.
    virtual YResult setDevice(YAudioDevice* device);
    // The base has none.
    virtual YSmartPtr<YAudioDevice> device() const;
    // The PCM types it can capture (YArray of YMediaType); the base has none.
    virtual YSmartPtr<YArray> supportedTypes() const;
    // The base answers -7.
    virtual YResult setMediaType(YMediaType* type);
    virtual YResult setState(int32_t state);

protected:
    YAudioIn() = default;
    mutable YMutexInline mutex_;
};
