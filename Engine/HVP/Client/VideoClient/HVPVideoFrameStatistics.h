#pragma once
// The timing of one frame, all in microseconds: the agent's delays and names from the frame
// message, the time it waited in the queue (buffer delay) and the time it took to decode, the
// "debugInfo" attachment of its sample, and when it arrived (monotonic clock). One record waits
// per received frame; the last processed one is the client's current statistics.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

struct HVPVideoFrameStatistics {
    int64_t captureDelay = 0;
    int64_t encodingDelay = 0;
    int64_t processingDelay = 0;
    int64_t bufferDelay = 0;
    int64_t decodingDelay = 0;
    bool hasQuality = false;
    double quality = 0;
    bool hasRate = false;
    int64_t rate = 0;
    YSmartPtr<YString> encoderName;
    int64_t encoderFrameDelay = 0;
    YSmartPtr<YString> inputName;
    YSmartPtr<YObject> debugInfo;
    int64_t arrivalTime = 0;
};

using HVPVideoFrameRecord = HVPVideoFrameStatistics;
