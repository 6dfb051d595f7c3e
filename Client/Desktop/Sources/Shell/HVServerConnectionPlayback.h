#pragma once
// The playback side of a server connection: whether it plays a recording rather than a session,
// the recording's path, whether its end was reached, and the speed chosen in the speed table
// (1/4x to 64x, 1x to start with).

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVServerConnectionPlayback {
public:
    HVServerConnectionPlayback();

    // The connection plays the recording at the path from its start.
    void startPlaying(const YString* path);
    bool isPlayback() const { return isPlayback_; }
    YString* recordingPath() const { return recordingPath_.get(); }
    bool recordingEnded() const { return recordingEnded_; }
    void setRecordingEnded(bool ended) { recordingEnded_ = ended; }

    // One step down or up the table; nothing past either end.
    void slower();
    void faster();
    int64_t speedIndex() const { return speedIndex_; }
    // The current row of the table ("name", "numer", "denom"), null without one.
    const YDictionary* speedEntry() const;
    // The name of the current speed, "N/A" without one.
    YSmartPtr<YString> speedName() const;

private:
    bool isPlayback_ = false;
    YSmartPtr<YString> recordingPath_;
    bool recordingEnded_ = false;
    YSmartPtr<YArray> speeds_;
    int64_t speedIndex_ = 2;
};
