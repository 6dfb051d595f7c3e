#pragma once
// What an HVP session that plays a recording back keeps of it across restarts and reconnects:
// the recording's stream (a session with one plays it back instead of connecting), its duration
// from the recording's header, the rate (numerator over denominator, both positive; 1/1 at
// first) and the volume (1.0 at first; the sound client's own while one runs), which a new
// transport or sound client starts with. The session's mutex guards it.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YDictionary;
class YInputStream;

class HVRemoteConnectionHVPPlaybackState {
public:
    HVRemoteConnectionHVPPlaybackState();
    ~HVRemoteConnectionHVPPlaybackState();

    bool isPlayback() const { return stream_ != nullptr; }
    YInputStream* stream() const { return stream_.get(); }
    void setStream(YInputStream* stream);

    // The recording's header: its "duration" in milliseconds, when it has one.
    void takeInfo(const YDictionary* info);
    double durationSeconds() const { return durationSeconds_; }

    // False, and the rate kept, unless both are positive.
    bool setRate(int64_t numerator, int64_t denominator);
    int64_t rateNumerator() const { return rateNumerator_; }
    int64_t rateDenominator() const { return rateDenominator_; }

    double volume() const { return volume_; }
    void setVolume(double volume) { volume_ = volume; }

private:
    YSmartPtr<YInputStream> stream_;
    double durationSeconds_ = 0;
    double volume_ = 1.0;
    int64_t rateNumerator_ = 1;
    int64_t rateDenominator_ = 1;
};
