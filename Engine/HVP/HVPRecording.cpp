/*
 * Turns channel events into timestamped records on an output stream and closes the recording with
 * a trailer. The record methods build a payload and pass it to writePacket, which takes the mutex;
 * finish already holds it and so calls the Locked variants. The mutex also covers the clock, which
 * keeps stamps in file order. A null stream_ marks a finished recording, and later writes then
 * succeed without effect.
 */
#include "Engine/HVP/HVPRecording.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPVersionText.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName HVPRecording::kClassName = "HVPRecording";

namespace {

constexpr const char* kHVPRecordingTag = "HVPRecording";

int64_t HVPRecordingNow()
{
    return static_cast<int64_t>(YMonotonicMicroseconds());
}

} // namespace

HVPRecording::HVPRecording(YOutputStream* stream) : stream_(stream) {}

HVPRecording::~HVPRecording() = default;

void* HVPRecording::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult HVPRecording::writeHeader(int32_t major, int32_t minor, int32_t patch)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (headerWritten_ || !stream_) return kYResultOK;
    // Set before the write, so a header that failed is not tried again: the next call answers OK.
    headerWritten_ = true;
    uint8_t header[kHVPVersionTextLength];
    HVPFormatVersionText(HVPVersion{major, minor, patch}, header);
    return stream_->write(header, sizeof header);
}

YResult HVPRecording::writePacket(uint8_t type, uint64_t channel, const void* payload, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return writePacketLocked(type, channel, payload, length);
}

// The caller must hold mutex_.
YResult HVPRecording::writePacketLocked(uint8_t type, uint64_t channel, const void* payload, uint64_t length)
{
    if (!stream_) return kYResultOK;
    const int64_t now = HVPRecordingNow();
    // Time before the first record does not count: a header followed by a 4 s wait still gives a
    // first stamp of 0.
    if (!clock_.started) clock_.restart(0, now);
    YWriteByteBuffer record;
    record.writeBytes(&type, 1);
    record.writeVarInt(static_cast<int64_t>(channel));
    record.writeVarInt(clock_.value(now));
    record.writeVarInt(static_cast<int64_t>(length));
    if (length > 0) record.writeBytes(payload, length);
    return stream_->write(record.bytes(), record.length());
}

YResult HVPRecording::recordChannelData(uint64_t channel, const void* message, uint64_t length)
{
    // The message keeps its own length inside the record's: "hi" becomes 04 68 69, and the record
    // length is 3.
    YWriteByteBuffer payload;
    payload.writeDataBlock(message, length);
    return writePacket(kHVPCRecordedData, channel, payload.bytes(), payload.length());
}

YResult HVPRecording::recordChannelOpen(uint64_t channel, const YData* parameters)
{
    // The record itself goes out on channel 0, with the opened channel in its payload: channel 3
    // with "SOUND" gives 06 0a and the five letters. Null parameters are written as length 0.
    YWriteByteBuffer payload;
    payload.writeVarInt(static_cast<int64_t>(channel));
    payload.writeVarInt(parameters ? static_cast<int64_t>(parameters->length()) : 0);
    if (parameters) payload.writeBytes(parameters->bytes(), parameters->length());
    return writePacket(kHVPCRecordedChannelOpen, 0, payload.bytes(), payload.length());
}

YResult HVPRecording::recordChannelClose(uint64_t channel)
{
    YWriteByteBuffer payload;
    payload.writeVarInt(static_cast<int64_t>(channel));
    return writePacket(kHVPCRecordedChannelClose, 0, payload.bytes(), payload.length());
}

YResult HVPRecording::writeReconnectMarker()
{
    return writePacket(kHVPCReconnectMarker, 0, nullptr, 0);
}

void HVPRecording::pauseClock()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const int64_t now = HVPRecordingNow();
    YLog(kHVPRecordingTag, this, kYLogLevelDebug, "pausing clock at %f", double(clock_.value(now)) / 1e6);
    // Records are still accepted during a pause and carry the frozen value: paused at 1,000,000, a
    // marker 30 s later is stamped 1,000,000.
    clock_.pause(now);
}

void HVPRecording::resumeClock()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPRecordingTag, this, kYLogLevelDebug, "resuming clock");
    clock_.resume(HVPRecordingNow());
}

YResult HVPRecording::finish(const YDictionary* info)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!stream_) return kYResultOK;
    YResult result = writePacketLocked(kHVPCRecordingEnd, 0, nullptr, 0);
    if (result >= 0) result = writeTrailerLocked(info);
    // Dropped even when a write failed, so finish cannot be repeated.
    stream_ = nullptr;
    return result;
}

YResult HVPRecording::writeTrailerLocked(const YDictionary* info)
{
    // Works on a copy, so the caller's dictionary does not gain the duration.
    YSmartPtr<YMutableDictionary> entries =
        info ? YMutableDictionary::dictionaryWithDictionary(info) : YMutableDictionary::dictionary();
    // Microseconds are cut to whole milliseconds: 1,750,999 gives 1750.
    const int64_t duration = clock_.started ? clock_.value(HVPRecordingNow()) / 1000 : 0;
    entries->setObjectForKey(YNumber::numberWithInt(static_cast<int32_t>(duration)).get(), YStr("duration").get());
    YSmartPtr<YData> list = YPropertyListWriter::binaryDataWithObject(entries.get());
    if (!list) return kYResultFail;
    YWriteByteBuffer trailer;
    trailer.writeVarInt(kHVPRecordingTrailerTag);
    trailer.writeBytes(list->bytes(), list->length());
    uint8_t count[4];
    // Taken before the count is appended, so it leaves itself out: a one-byte tag and a 100-byte
    // list give 101.
    HVPStoreLittleEndian(static_cast<uint32_t>(trailer.length()), count);
    trailer.writeBytes(count, sizeof count);
    return stream_->write(trailer.bytes(), trailer.length());
}
