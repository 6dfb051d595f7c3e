#pragma once
// The timing of the video client's frames: a record for each frame received and not yet taken by
// the video thread, in order; the statistics of the last frame shown, with the time it waited in
// the queue and the time it took to decode; and the frames per second. Times in microseconds of
// the monotonic clock, handed in by the client; the client's mutex guards it.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientFrameRate.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoFrameStatistics.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class HVPVideoMessageFrameData;

class HVPVideoClientStatistics {
public:
    // A frame received at `arrival`: its record (the agent's timing and the sample's
    // "debugInfo" attachment) waits for the thread.
    void arrived(HVPVideoMessageFrameData* frame, int64_t arrival);
    size_t pendingCount() const { return records_.size(); }
    // The oldest waiting record, gone from the queue; an empty record when none waits.
    HVPVideoFrameRecord takeNext();
    // A frame dropped unshown: its record goes.
    void dropNext();
    // A frame shown at `now`, taken from the queue at `taken` and decoded in `decodingDelay`:
    // it counts for the rate, and its record with those delays becomes the current statistics.
    void shown(const HVPVideoFrameRecord& record, int64_t taken, int64_t decodingDelay, int64_t now);

    const HVPVideoFrameStatistics& current() const { return current_; }
    double framesPerSecond() const { return rate_.framesPerSecond(); }

private:
    std::deque<HVPVideoFrameRecord> records_;
    HVPVideoFrameStatistics current_;
    HVPVideoClientFrameRate rate_;
};
