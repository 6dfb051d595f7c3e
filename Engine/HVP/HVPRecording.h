#pragma once
// A recording of a live HVP session (".hvrec"): the 15-byte version header, the channel traffic
// as timestamped transport packets ([u8 type][varint channel][varint timestamp][varint length]
// [payload]) and a trailer (varint 2, a binary property list of a dictionary with "duration" in
// milliseconds, and the u32 little-endian count of those two). Its clock runs from the first
// record and can be paused while the session reconnects, so a playback shows no gap. Records are
// written whole under the recording's lock, so records of several threads never interleave.

#include "Engine/HVP/HVPClock.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YData;
class YDictionary;

enum HVPRecordedPacketType : uint8_t {
    kHVPCRecordedData = 0x80,
    kHVPCRecordedChannelOpen = 0x81,
    kHVPCRecordedChannelClose = 0x82,
    kHVPCReconnectMarker = 0x83,
    kHVPCRecordingEnd = 0x84,
};

// The varint tag that opens the trailer.
inline constexpr int64_t kHVPRecordingTrailerTag = 2;

class HVPRecording : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPRecording(YOutputStream* stream);
    ~HVPRecording() override;
    void* cast(YClassName name) const override;

    // The header, once (later calls answer 0). The write's result.
    YResult writeHeader(int32_t major, int32_t minor, int32_t patch);
    // One record stamped with the clock (started by the first one, at 0). The write's result;
    // 0 and nothing written once finished.
    YResult writePacket(uint8_t type, uint64_t channel, const void* payload, uint64_t length);
    // A data record: the message's varint length, then its bytes.
    YResult recordChannelData(uint64_t channel, const void* message, uint64_t length);
    YResult recordChannelOpen(uint64_t channel, const YData* parameters);
    YResult recordChannelClose(uint64_t channel);
    YResult writeReconnectMarker();

    void pauseClock();
    void resumeClock();
    // The recording-end record and the trailer with the entries and "duration", then the file is
    // let go. The trailer's result (the end record's when that failed); 0 once finished.
    YResult finish(const YDictionary* info);

private:
    YResult writePacketLocked(uint8_t type, uint64_t channel, const void* payload, uint64_t length);
    YResult writeTrailerLocked(const YDictionary* info);

    YMutexInline mutex_;
    YSmartPtr<YOutputStream> stream_;
    HVPClock clock_;
    bool headerWritten_ = false;
};
