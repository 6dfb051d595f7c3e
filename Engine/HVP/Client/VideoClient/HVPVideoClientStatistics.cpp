/*
 * Copies a frame's timing out of its message on arrival and, once the frame is shown, joins it
 * with the time it waited and its decode delay. A record is tied to its frame by position alone,
 * so every arrived() needs exactly one takeNext() or dropNext(), in the order the frames came.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientStatistics.h"

#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"

#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

void HVPVideoClientStatistics::arrived(HVPVideoMessageFrameData* frame, int64_t arrival)
{
    const HVPVideoMessageFrameData::Timing& timing = frame->timing();
    HVPVideoFrameRecord record;
    record.captureDelay = timing.captureDelay;
    record.encodingDelay = timing.encodingDelay;
    record.processingDelay = timing.processingDelay;
    record.hasQuality = timing.hasQuality;
    record.quality = timing.quality;
    record.hasRate = timing.hasRate;
    record.rate = timing.rate;
    record.encoderName = timing.encoderName;
    record.encoderFrameDelay = timing.encoderFrameDelay;
    record.inputName = timing.inputName;
    // A message may hold no sample and a sample no attachments; in both cases debugInfo ends up
    // null.
    YSmartPtr<YDictionary> attachments = frame->sample() ? frame->sample()->attachments() : nullptr;
    record.debugInfo = attachments ? attachments->objectForKey(YStr("debugInfo").get()) : nullptr;
    record.arrivalTime = arrival;
    records_.push_back(record);
}

HVPVideoFrameRecord HVPVideoClientStatistics::takeNext()
{
    HVPVideoFrameRecord record;
    if (!records_.empty()) {
        record = records_.front();
        records_.pop_front();
    }
    return record;
}

void HVPVideoClientStatistics::dropNext()
{
    if (!records_.empty()) records_.pop_front();
}

void HVPVideoClientStatistics::shown(const HVPVideoFrameRecord& record, int64_t taken, int64_t decodingDelay,
                                     int64_t now)
{
    rate_.count(now);
    // The delays are set after this assignment, which replaces the last frame's record. Taken at
    // 21000 with an arrival of 1000 gives a buffer delay of 20000.
    current_ = record;
    current_.bufferDelay = taken - record.arrivalTime;
    current_.decodingDelay = decodingDelay;
}
