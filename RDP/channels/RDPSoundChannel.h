#pragma once
// The audio output channel on "rdpsnd": it offers the server the formats the local sound output
// plays (or a registered decoder turns into what it plays), queues each wave block on the output
// and confirms the block when the sound queued before it has been played. A close stops the
// output only when no new wave information follows within two seconds.
//
// Everything runs on the carrying plugin's thread: PDUs, and the 10 ms ticks the channel asks for
// while confirms are pending or the output runs. Every read is checked against the bytes
// received: a PDU that does not hold its fields is dropped with a log line and the channel goes
// on with what it had. Log tag "RDPSoundChannel".

#include "RDP/channels/RDPAudioFormat.h"
#include "RDP/channels/RDPChannel.h"

#include <cstdint>
#include <deque>
#include <vector>

class YAudioDecoder;
class YAudioOut;
class YClassFactory;
class YMediaSampleBufferPool;
class YMediaType;

class RDPSoundChannel : public RDPChannel {
    Y_DECLARE_CLASS_NAME()
public:
    enum MessageType : uint8_t {
        kClose = 0x01,
        kWave = 0x02,
        kSetVolume = 0x03,
        kWaveConfirm = 0x05,
        kTraining = 0x06,
        kFormats = 0x07,
        kQualityMode = 0x0C,
    };
    static constexpr uint32_t kFlagAlive = 0x1;
    static constexpr uint16_t kClientVersion = 6;
    static constexpr int32_t kTickMilliseconds = 10;
    static constexpr uint64_t kCloseDelayMilliseconds = 2000;

    // The output and decoders come from the factory given (the shared one when null).
    RDPSoundChannel(RDPSVCPlugin* plugin, uint16_t qualityMode, const YClassFactory* factory = nullptr);
    ~RDPSoundChannel() override;
    void* cast(YClassName name) const override;

    void connecting() override;
    void receive(YSmartPtr<wStream> stream) override { receivePDU(std::move(stream)); }

    // One whole PDU from the server.
    void receivePDU(YSmartPtr<wStream> stream);
    // The periodic step: due confirms go out, a close whose grace time has passed stops the output.
    void tick();

    // For observers and tests.
    std::vector<RDPAudioFormat> clientFormats() const;
    bool outputConfigured() const;
    uint64_t pendingConfirmCount() const;
    YSmartPtr<YAudioOut> output() const;

private:
    struct Confirm {
        uint64_t due;
        uint16_t timeStamp;
        uint8_t blockNo;
    };

    void handlePDU(wStream* stream);
    void sendDueConfirms();
    // Sends the messages queued and sets the interval asked for, with the mutex free.
    void deliverOutgoing();
    void onFormats(const uint8_t* body, uint64_t length);
    void onWaveInfo(const uint8_t* body, uint64_t length, uint16_t bodySize);
    void onWaveData(const uint8_t* data, uint64_t length);
    void onTraining(const uint8_t* body, uint64_t length);
    void onVolume(const uint8_t* body, uint64_t length);
    void onClose();
    bool acceptsFormat(const RDPAudioFormat& format) const;
    void configureOutput(uint16_t formatNo);
    void play(const uint8_t* data, uint64_t length);
    void sendFormats(const std::vector<uint8_t>& records, uint16_t count);
    void sendQualityMode();
    // Queues a message for deliverOutgoing; the ticks asked for go the same way.
    void sendMessage(uint8_t type, const std::vector<uint8_t>& body);
    void askForTicks(bool on);
    // Logs a wave block that came notably later after the server stamped it than the quickest.
    void noteTransit(uint16_t timeStamp, uint8_t blockNo, uint64_t arrival);
    static uint64_t nowMilliseconds();

    const YClassFactory* factory_;
    uint16_t qualityMode_;
    YSmartPtr<YAudioOut> output_;
    std::vector<RDPAudioFormat> formats_;
    int32_t formatNo_ = -1;
    bool configured_ = false;
    bool playable_ = false;
    YSmartPtr<YMediaType> mediaType_;
    YSmartPtr<YAudioDecoder> decoder_;
    YSmartPtr<YMediaSampleBufferPool> pool_;

    // The last wave information and the Wave PDU it announced.
    uint16_t waveTimeStamp_ = 0;
    uint8_t waveBlockNo_ = 0;
    uint8_t waveFirstBytes_[4] = {};
    uint64_t waveSize_ = 0;
    uint64_t waveArrival_ = 0;
    bool expectingWave_ = false;
    bool discardWave_ = false;
    // The least of arrival minus the server's stamp seen (both milliseconds, modulo 2^16), -1
    // before the first block: the server's clock stands at a fixed distance from ours, so a block
    // that takes longer than that was held between the server's send and this channel.
    int32_t quickestTransit_ = -1;

    std::deque<Confirm> confirms_;
    uint64_t closeDeadline_ = 0;

    // What a PDU or tick produced, handed on once the mutex is free.
    std::vector<YSmartPtr<wStream>> outgoing_;
    int32_t wantedInterval_ = -1;
};
