#pragma once
// A session that plays a recording: its position and length in seconds, play and pause, and the
// sound volume from 0.0 to 1.0. A player may also take the recording itself and a speed, and
// tells through onPlaybackEnded that it reached the end.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YInputStream;

class MHVPlaybackControl : public MObject {
public:
    static const YClassName kClassName; // "MHVPlaybackControl"

    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;
    // The recording to play: before the start it is the one played; later playback starts over
    // with it. Not implemented (-7) by players that are given their recording otherwise.
    virtual YResult setPlaybackStream(YInputStream*) { return kYResultNotImplemented; }
    // The speed as a fraction (1/1 normal); -1 when nothing is being played.
    virtual YResult setPlaybackSpeed(int64_t, int64_t) { return kYResultNotImplemented; }
    // The recording being played lacks its end (a crash or a full disk cut it): it ends at its
    // last whole record.
    virtual bool isCutShort() const { return false; }

    // (the interface): the playback reached the end of the recording.
    YCallback<MHVPlaybackControl*> onPlaybackEnded;

protected:
    MHVPlaybackControl() = default;
    ~MHVPlaybackControl() = default;
};
