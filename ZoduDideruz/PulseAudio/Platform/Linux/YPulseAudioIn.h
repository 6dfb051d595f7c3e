#pragma once
// Sound capture from one PulseAudio source (a microphone or a sink's monitor) through a record
// stream. The captured sound is cut into blocks of 20 ms, each handed to every handler of
// sampleCallback on the connection's thread, timed by the frames captured before it. Capture
// runs only in state 1; stop and pause cork the stream.

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"

#include "ZoduDideruz/Media/YAudioIn.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct pa_stream;

class YPulseAudioIn : public YAudioIn {
    Y_DECLARE_CLASS_NAME()
public:
    YPulseAudioIn();
    ~YPulseAudioIn() override;
    void* cast(YClassName name) const override;
    // Under "YAudioIn", priority 1.
    static void registerClass();

    // Only before the first format: -1 and "you must set device just after constructor." after.
    YResult setDevice(YAudioDevice* device) override;
    // With a device its capture types; without, six 16-bit types (44100, 48000, 22050 Hz).
    YSmartPtr<YArray> supportedTypes() const override;
    // PCM (1000) with channels and rate, 16 or 32 bits (16 when not given); the same type again
    // changes nothing. -1 for another type, or when the server or the device cannot be reached.
    YResult setMediaType(YMediaType* type) override;
    // -1 before a format; else 0 (1 start, 0 stop and 2 pause cork the stream).
    YResult setState(int32_t state) override;

    // Bytes of one captured block.
    int32_t bufferSize() const { return bufferSize_; }

private:
    static void streamStateChanged(pa_stream* stream, void* user);
    static void dataArrived(pa_stream* stream, size_t length, void* user);
    void take(const uint8_t* bytes, size_t length);
    void deliver();
    void closeStream();

    mutable YPulseAudioConnection connection_;
    YSmartPtr<YAudioDevice> device_;
    YSmartPtr<YMediaType> mediaType_;
    pa_stream* stream_ = nullptr;
    std::atomic<int> streamState_{0};
    int32_t state_ = kStateStop;
    int32_t bufferSize_ = 0;
    int32_t bytesPerFrame_ = 0;
    int32_t sampleRate_ = 0;
    std::vector<uint8_t> block_;
    int64_t framesCaptured_ = 0;
};
