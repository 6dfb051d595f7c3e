#pragma once
// A session that plays a recording: its position and length in seconds, play and pause, and the
// sound volume from 0.0 to 1.0.

#include "RizuDuvadudova/MObject.h"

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

protected:
    MHVPlaybackControl() = default;
    ~MHVPlaybackControl() = default;
};
