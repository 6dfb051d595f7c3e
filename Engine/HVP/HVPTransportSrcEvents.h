#pragma once
// The listeners of what a transport source reads besides channel data: the client core's
// messages, the agent's control events (types 3 and 5 to 11, and its peer information), a
// failure of the stream, and a recording's channel openings and closings, reconnect markers and
// end. Each kind has a list of its own; the source calls it from its reader thread.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPTransportSrcEvents {
public:
    HVPTransportSrcEvents();
    ~HVPTransportSrcEvents();
    HVPTransportSrcEvents(const HVPTransportSrcEvents&) = delete;
    HVPTransportSrcEvents& operator=(const HVPTransportSrcEvents&) = delete;

    YCallback<uint32_t, const uint8_t*, uint64_t>& messages() { return messages_; }
    YCallback<int64_t>& type3Events() { return type3_; }
    YCallback<int32_t, YDictionary*>& type5Events() { return type5_; }
    YCallback<int32_t>& type6Events() { return type6_; }
    YCallback<int64_t, uint8_t>& type7Events() { return type7_; }
    YCallback<>& type8Events() { return type8_; }
    YCallback<bool, YString*>& type9Events() { return type9_; }
    YCallback<bool, bool, int32_t>& type10Events() { return type10_; }
    YCallback<>& type11Events() { return type11_; }
    YCallback<YDictionary*>& peerInfoEvents() { return peerInfo_; }
    YCallback<YResult>& errors() { return errors_; }
    YCallback<uint64_t, YData*>& recordedChannelOpenEvents() { return recordedChannelOpen_; }
    YCallback<uint64_t>& recordedChannelCloseEvents() { return recordedChannelClose_; }
    YCallback<>& reconnectMarkerEvents() { return reconnectMarker_; }
    YCallback<>& recordingEndEvents() { return recordingEnd_; }

private:
    YCallback<uint32_t, const uint8_t*, uint64_t> messages_;
    YCallback<int64_t> type3_;
    YCallback<int32_t, YDictionary*> type5_;
    YCallback<int32_t> type6_;
    YCallback<int64_t, uint8_t> type7_;
    YCallback<> type8_;
    YCallback<bool, YString*> type9_;
    YCallback<bool, bool, int32_t> type10_;
    YCallback<> type11_;
    YCallback<YDictionary*> peerInfo_;
    YCallback<YResult> errors_;
    YCallback<uint64_t, YData*> recordedChannelOpen_;
    YCallback<uint64_t> recordedChannelClose_;
    YCallback<> reconnectMarker_;
    YCallback<> recordingEnd_;
};
