#pragma once
// Sound playback; a back end registers under "YAudioOut". The sound arrives through
// MMediaDest::setInputType and MMediaDest::putSample.

#include "ZoduDideruz/Media/MMediaDest.h"
#include "ZoduDideruz/Media/YMediaFactory.h"

#include "RizuDuvadudova/YObject.h"

class YArray;
class YAudioDevice;

class YAudioOut : public YObject, public MMediaDest {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Playback states.
    static constexpr int32_t kStateStop = 0;
    static constexpr int32_t kStatePlay = 1;
    static constexpr int32_t kStatePause = 2;

    Y_MEDIA_CREATE(YAudioOut)
    void* cast(YClassName name) const override;

    // The base answers -7.
    virtual YResult setDevice(YAudioDevice* device);
    // The base has none.
    virtual YSmartPtr<YAudioDevice> device() const;
    // The types it plays (YArray of YMediaType); the base: PCM, 2 channels, 44100 Hz, 16 bits.
    virtual YSmartPtr<YArray> supportedTypes() const;
    // 0 when an input type is set, else -1.
    virtual YResult isReady() const = 0;
    // Seconds of queued sound not yet played.
    virtual double bufferedDuration() const = 0;
    virtual int32_t state() const = 0;
    virtual YResult setState(int32_t state) = 0;
    // 0.0 to 1.0; the base answers -1.0 (unknown).
    virtual float volume() const;
    // The base answers -1.
    virtual YResult setVolume(float volume);

protected:
    YAudioOut() = default;
};
