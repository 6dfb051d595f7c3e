#pragma once
// The stand-in of the platform's compression session: OpenH264's encoder on a thread of its own
// ("YVTCompressionSession"), which calls the output callback with each coded frame (AVCC units
// in a coded sample buffer with its format description), as the platform does. Properties are
// kept by name and read when the encoder starts at the first frame; the bit rates also reach a
// running encoder. There is no hardware: "UsingHardwareAcceleratedVideoEncoder" reads 0.

#include "ZoduDideruz/Media/Platform/Linux/YCMTime.h"

#include "RizuDuvadudova/YObject.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ISVCEncoder;
class YCMFormatDescription;
class YCMSampleBuffer;
class YPixelBuffer;

class YVTCompressionSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using OutputCallback = void (*)(void* refcon, void* frameRef, int32_t status, uint32_t infoFlags,
                                    YCMSampleBuffer* sampleBuffer);
    // The platform's status for a property it does not take (kVTPropertyNotSupportedErr).
    static constexpr int32_t kPropertyNotSupported = -12900;
    static constexpr int32_t kParameterError = -12902;

    // Null and a status for a size outside 16 to 4096 by 16 to 2304 or a missing callback.
    static YSmartPtr<YVTCompressionSession> create(int32_t width, int32_t height, OutputCallback callback,
                                                   void* refcon, int32_t* status);
    ~YVTCompressionSession() override;
    void* cast(YClassName name) const override;

    int32_t setProperty(const std::string& key, YObject* value);
    // The stored value (the hardware key reads 0); null when it was never set.
    YSmartPtr<YObject> copyProperty(const std::string& key);
    // Queues the picture (formats 302 and 303) for the encoder thread; the info flags say at once
    // whether it was dropped instead.
    int32_t encodeFrame(YPixelBuffer* picture, YCMTime time, bool forceKeyFrame, void* frameRef, uint32_t* infoFlags);
    // Waits until every queued frame has come back.
    int32_t completeFrames();
    // Stops the thread; queued frames come back dropped.
    void invalidate();
    // Where the platform can drop a frame under pressure: at once in encodeFrame, or later on the
    // encoder thread, where the frame comes back through the callback marked as dropped.
    enum class Drop { None, AtSubmit, InCallback };
    // Makes the next encodeFrame's frame dropped there.
    void dropNextFrame(Drop where);

private:
    struct Job {
        YSmartPtr<YPixelBuffer> picture;
        YCMTime time;
        bool forceKeyFrame;
        void* frameRef;
        bool dropped;
    };
    YVTCompressionSession(int32_t width, int32_t height, OutputCallback callback, void* refcon);
    void run();
    void encode(const Job& job);
    bool startEncoder();
    void applyBitRate();
    YSmartPtr<YCMSampleBuffer> codedFrame(const void* info, YCMTime time);
    // A copy of the properties; clears the changed-rate flag.
    std::map<std::string, YSmartPtr<YObject>> takeProperties();

    const int32_t width_;
    const int32_t height_;
    OutputCallback callback_;
    void* refcon_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    int32_t busy_ = 0;
    bool stopping_ = false;
    Drop dropNext_ = Drop::None;
    std::map<std::string, YSmartPtr<YObject>> properties_;
    ISVCEncoder* encoder_ = nullptr;
    bool bitRateChanged_ = false;
    YSmartPtr<YCMFormatDescription> description_;
    std::vector<uint8_t> planes_;
    std::thread thread_;
};
