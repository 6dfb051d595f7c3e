#pragma once
// Sound playback through one PulseAudio playback stream. A writer's sound goes into 50 buffers
// of 20 ms each: a buffer is written to the stream as soon as it holds whole frames and comes
// back once the server has played past it, so at most a second is queued and a writer waits for
// a free buffer. (A block that does not end on a buffer's end leaves its last buffer part full:
// xrdp's 46 ms blocks take three buffers each, so 50 buffers hold 16 of them.) Playback starts
// once the lead is queued (300 ms at first), at the start and after the stream ran dry, or when
// sound has waited that long. Sound that arrives in blocks at the pace it plays (a remote
// computer's) comes late now and then: a busy machine holds the server's sender, the network or
// this program for a moment, and the blocks held come together after it. What is queued ahead
// rides over such a hold, which a lead of 100 ms did not (a busy machine's holds of 120-200 ms
// were pauses). A hold longer than the lead runs the stream dry; when sound comes again within a
// second of that, it was held, not ended, and the lead grows by 200 ms, up to a second, for the
// rest of this output's life (logged), with two more buffers for each 20 ms it grew, so that
// the next hold of that length plays through. A short sound still plays. Pause corks the
// stream; when everything queued has played while playing, the stream is corked until the next
// write (an underrun). Stop hands every queued buffer back, and a writer that finds no free
// buffer while stopped gets -3 instead of waiting.
//
// One lock guards all state: the main loop's, which is held in every libpulse callback.

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"

#include "ZoduDideruz/Media/YAudioOut.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

struct pa_stream;
struct pa_time_event;

class YPulseAudioOut : public YAudioOut {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int kBufferCount = 50;
    // The buffers' worth the server is asked to keep queued (more while the lead is longer).
    static constexpr int kTargetBuffers = 25;
    // The buffers' worth of sound that starts playback at first, what a hold adds to it, and
    // the most it grows to; sound that comes within the most's time of running dry was held.
    static constexpr int kStartBuffers = 15;
    static constexpr int kStartStepBuffers = 10;
    static constexpr int kMostStartBuffers = 50;

    YPulseAudioOut();
    ~YPulseAudioOut() override;
    void* cast(YClassName name) const override;
    // Under "YAudioOut", priority 1.
    static void registerClass();

    // Only before the first format: -1 and "you must set device just after constructor." after.
    YResult setDevice(YAudioDevice* device) override;
    // The eight 16-bit types from 22050 to 48000 Hz, mono before stereo.
    YSmartPtr<YArray> supportedTypes() const override;
    YResult isReady() const override;
    double bufferedDuration() const override;
    int32_t state() const override;
    // Always 0.
    YResult setState(int32_t state) override;
    // The stream's volume 0..1; -1.0 without a format or when the server does not answer.
    float volume() const override;
    YResult setVolume(float volume) override;

    // PCM 1000 of 16 or 32 bits or 1001 of 8 bits with channels and rate; the same type again
    // changes nothing. -1 for another type, or when the server or the device cannot be reached.
    YResult setInputType(YMediaType* type) override;
    // -1 without a format or when the server fails, -3 when stopped with no free buffer.
    YResult putSample(YMediaSample* sample) override;

    // What tests look at: bytes a frame and a buffer, the used size of each queued buffer,
    // whether the stream plays, and writers waiting for a buffer.
    int32_t bytesPerFrame() const;
    int32_t bufferSize() const;
    std::vector<int32_t> enqueuedSizes() const;
    bool isRunning() const;
    // The buffers' worth of sound that starts playback now, and the buffers there are.
    int32_t startBuffers() const;
    int32_t bufferCount() const;
    // The bytes the server holds playback for, as it last said (-1 without a stream).
    int64_t serverStartBytes() const;
    int32_t waitingWriters() const { return waitingWriters_.load(); }
    // Waits until every queued buffer has played (or the time-out passes); true when they have.
    bool drain(double timeoutSeconds);

private:
    struct Buffer {
        std::vector<uint8_t> bytes;
        size_t used = 0;
        int64_t end = 0; // stream write index after this buffer
    };

    static void streamStateChanged(pa_stream* stream, void* user);
    static void timerFired(struct pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* user);
    static void timingUpdated(pa_stream* stream, int success, void* user);
    static void playbackStarted(pa_stream* stream, void* user);
    static void ranDry(pa_stream* stream, void* user);
    void startWaitingSound();
    // Sound written after the stream ran dry: held sound lengthens the lead.
    void noteSoundAfterDry();
    void setStreamLead();
    void addBuffers(int count);

    bool openStream();
    void closeStream();
    void closeOutput();
    void enqueueFirstFree();
    void returnPlayed(int64_t playedBytes);
    void returnAll();
    void cork(bool corked);
    void signalChange();
    bool streamReady() const;
    // Ready or failed, as the last state change said (read without the loop's lock).
    bool streamSettled() const;
    YResult copyInto(const uint8_t* bytes, uint64_t length, uint64_t& offset);

    mutable YPulseAudioConnection connection_;
    YSmartPtr<YAudioDevice> device_;
    YSmartPtr<YMediaType> mediaType_;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    bool running_ = false;
    bool failed_ = false;
    int32_t state_ = kStateStop;
    int32_t bytesPerFrame_ = 0;
    int32_t bufferSize_ = 0;
    int32_t sampleRate_ = 0;
    std::vector<Buffer> buffers_;
    std::deque<int> freeBuffers_;
    std::deque<int> enqueuedBuffers_;
    int64_t writeIndex_ = 0;
    int64_t readIndex_ = 0; // bytes played, as far as the last timing update tells
    // The server holds playback until the start's worth is queued; since when sound waits so.
    bool prebuffering_ = true;
    uint64_t waitingSince_ = 0;
    int32_t startBuffers_ = kStartBuffers;
    // When the stream last ran dry while playing (the monotonic clock's microseconds), 0 when the
    // sound after it came.
    uint64_t dryAt_ = 0;
    std::atomic<int32_t> waitingWriters_{0};
    std::atomic<int32_t> enqueuedCount_{0};
    std::atomic<int> streamState_{0};
};
