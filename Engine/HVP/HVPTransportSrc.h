#pragma once
// The receiving side of one HVP session, and the player of a recording. Its reader thread
// "HVPTransportSrc" reads the session's input: in message mode framed control messages for the
// client core; in transport mode transport packets ([u8 type][varint channel][varint timestamp,
// when bit 7 of the type is set][varint length][payload]): channel 0 carries the core's
// messages cut at any point, channels 1 and up the channel clients' streams, and the control
// packets answer acks, carry rate information and raise events. Timed packets (a recording's)
// are delivered on a pausable, rate-scaled clock.

#include "Engine/HVP/HVPClock.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/HVPTransportChannelInfo.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrcAcks.h"
#include "Engine/HVP/HVPTransportSrcEvents.h"
#include "Engine/HVP/Protocol/HVPVersionText.h"
#include "Engine/RemoteConnection/HVServerSilence.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/MMultichannelSource.h"

#include <cstdint>
#include <vector>

// A recording whose trailer does not open with its tag.
inline constexpr YResult kYResultHVPBadRecordingTrailer = -10127;
// A recording cut short before anything of it could be shown.
inline constexpr YResult kYResultHVPRecordingCutShort = -10150;

class HVPTransportSrc : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum State : int32_t { kPaused = 0, kRunning = 1, kStopped = 2, kCancelled = 3 };
    static constexpr uint64_t kReadSize = 8192;
    // A read of the session's stream takes up to this much of what has come (it never waits for
    // more): a bulk transfer costs one call per 256 KiB rather than one per 8 KiB.
    static constexpr uint64_t kStreamReadSize = 262144;
    static constexpr int64_t kPacketLimit = 16 * 1024 * 1024;

    // With the session's destination (null for playback): running, message mode, legacy framing.
    explicit HVPTransportSrc(HVPTransportDest* destination);
    ~HVPTransportSrc() override;
    void* cast(YClassName name) const override;

    void replaceTransportStreams(YInputStream* input);
    void setVarintFraming();
    void setTransportMode();
    // Message mode: the client sent a request and waits for the agent's answer. Until a whole
    // message comes, an agent silent for the silence rule's time (a stall during the login) ends
    // the reader with a time-out; between an answer and the next request (the user asked for a
    // password or a session) no silence counts.
    void awaitReply();
    // Header and trailer of a recording; then the stream plays from the first record. 0, or the
    // failure ("bad playback info" logged). A recording without its trailer (cut by a crash or a
    // full disk) plays up to its last whole record with an empty info, and then ends as if it
    // had its end record, cut short.
    YResult readPlaybackInfo(YInputStream* stream, HVPVersion* version, YSmartPtr<YDictionary>* info);
    bool isCutShort();
    YResult start();
    void pause();
    void resume();
    bool isPaused();
    void setPlaybackRate(int32_t numerator, int32_t denominator);
    int64_t playbackPosition();
    void stop();
    void cancel();
    // Waits for the reader thread to end (at once on the reader itself or when none ran): after
    // cancel, an owner whose handlers the reader calls waits here before it goes away.
    void waitForReader();

    void addChannelHandler(uint64_t channel, MHVPTransportCallback* handler, const YData* parameters);
    void removeChannelHandler(uint64_t channel);
    YSmartPtr<HVPTransportChannelInfo> channelInfo(uint64_t channel);
    uint64_t allocateChannel();
    void setRecording(HVPRecording* recording);
    YSmartPtr<HVPRecording> recording();
    // The source's lock, for callers that allocate and register a channel in one step.
    YMutexInline& mutex() { return mutex_; }

    YCallback<uint32_t, const uint8_t*, uint64_t>& messages() { return events_.messages(); }
    YCallback<int64_t>& type3Events() { return events_.type3Events(); }
    YCallback<int32_t, YDictionary*>& type5Events() { return events_.type5Events(); }
    YCallback<int32_t>& type6Events() { return events_.type6Events(); }
    YCallback<int64_t, uint8_t>& type7Events() { return events_.type7Events(); }
    YCallback<>& type8Events() { return events_.type8Events(); }
    YCallback<bool, YString*>& type9Events() { return events_.type9Events(); }
    YCallback<bool, bool, int32_t>& type10Events() { return events_.type10Events(); }
    YCallback<>& type11Events() { return events_.type11Events(); }
    YCallback<YDictionary*>& peerInfoEvents() { return events_.peerInfoEvents(); }
    YCallback<YResult>& errors() { return events_.errors(); }
    YCallback<uint64_t, YData*>& recordedChannelOpenEvents() { return events_.recordedChannelOpenEvents(); }
    YCallback<uint64_t>& recordedChannelCloseEvents() { return events_.recordedChannelCloseEvents(); }
    YCallback<>& reconnectMarkerEvents() { return events_.reconnectMarkerEvents(); }
    YCallback<>& recordingEndEvents() { return events_.recordingEndEvents(); }

    // The interval of the acks asked of a silent agent, in microseconds.
    static constexpr int64_t kSilenceAckInterval = 1000000;

private:
    void run();
    void runLoop();
    bool endedLocked() const { return state_ == kStopped || state_ == kCancelled; }
    void waitWhilePausedLocked();
    YResult messageStepLocked();
    YResult transportStepLocked();
    YResult multichannelStepLocked();
    // What a step that brought nothing does about the silence: 0, or the time-out of a lost one.
    YResult answerSilenceLocked(int64_t now);
    // Message mode's: 0, or the time-out once an awaited answer kept silent too long.
    YResult answerLoginSilenceLocked();
    YResult parsePacketsLocked();
    YResult paceLocked(int64_t timestamp);
    YResult handlePacketLocked(uint8_t type, uint64_t channel, const uint8_t* payload, uint64_t length);
    YResult handleDataLocked(uint64_t channel, const uint8_t* payload, uint64_t length);
    YResult handleControlLocked(uint8_t type, const uint8_t* payload, uint64_t length);
    YResult cutChannelZeroLocked();
    void deliverMessageLocked(uint32_t type, const uint8_t* body, uint64_t length);
    YResult readPlaybackInfoSteps(YInputStream* stream, HVPVersion* version, YSmartPtr<YDictionary>* info);
    // The trailer's dictionary and where it starts, or null when the recording has no whole one.
    YSmartPtr<YDictionary> readTrailer(YInputStream* stream, int64_t recordsStart, int64_t end, int64_t* trailerStart);
    // The end of a recording cut short: told as its end record would be.
    YResult endCutShortLocked();
    void pauseLocked();
    int64_t now() const;
    static void clockAdvanced(void* context);

    YMutexInline mutex_;
    YConditionInline condition_;
    bool varintFraming_ = false;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<HVPTransportDest> destination_;
    MMultichannelSource* multichannelSource_ = nullptr; // the input's socket's, kept with socket_
    YSmartPtr<YObject> multichannelSocket_;
    // Transport bytes read and not yet parsed: the first packetLength_ bytes of packetBuffer_.
    std::vector<uint8_t> packetBuffer_;
    uint64_t packetLength_ = 0;
    // The last read filled its buffer: the next step reads before it waits.
    bool moreLikely_ = false;
    std::vector<uint8_t> channelZero_;
    std::vector<uint8_t> pendingFrame_; // message mode: the bytes of the frame being read
    uint64_t nextChannel_ = 1;
    std::vector<YSmartPtr<HVPTransportChannelInfo>> channels_;
    YSmartPtr<YThread> thread_;
    bool transportMode_ = false;
    HVPTransportSrcAcks acks_;
    // A live session's agent sends nothing on a still screen: after a while of silence the source
    // asks for the agent's acks, and an agent that answers none of them, or goes silent for good,
    // has a connection that no longer carries anything: the source fails with a time-out.
    HVServerSilence silence_;
    bool agentAcks_ = false;
    // Message mode: since when (microseconds of the clock) the awaited answer is silent; -1
    // while no answer is awaited.
    int64_t replySilentSince_ = -1;
    int32_t state_ = kRunning;
    YSmartPtr<HVPRecording> recording_;
    HVPClock clock_;
    // Playback: the record bytes left before the trailer, or -1 for a live stream.
    int64_t playbackRemaining_ = -1;
    // Playback of a recording without its trailer, and the records it played.
    bool cutShort_ = false;
    uint64_t recordsPlayed_ = 0;

    HVPTransportSrcEvents events_;
};
