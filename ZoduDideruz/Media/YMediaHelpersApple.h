#pragma once
// Translations between the platform's media records (times, format descriptions, coded sample
// buffers, pixel buffers; on Linux the stand-ins of Platform/Linux and YPixelBuffer) and the
// media framework's types. They keep no state and run on any thread.

#include "ZoduDideruz/Media/Platform/Linux/YCMTime.h"

#include "RizuDuvadudova/YObject.h"

class YCMFormatDescription;
class YCMSampleBuffer;
class YData;
class YMediaSample;
class YMediaType;
class YMutableMediaType;
class YPixelBuffer;

class YMediaHelpersApple {
public:
    static double secondsFromTime(YCMTime time);
    // A rate from a duration: timescale / value.
    static double rateFromTime(YCMTime time);
    // Timescale 6000, the value truncated toward zero.
    static YCMTime timeFromSeconds(double seconds);

    // Null for a record of another version, one whose lengths run past it, or parameter sets the
    // description refuses.
    static YSmartPtr<YCMFormatDescription> formatDescriptionFromAVCC(const YData* record);
    static YSmartPtr<YCMFormatDescription> formatDescriptionFromHVCC(const YData* record);
    // Video of format 410 ('avc1') or 419 ('hvc1') with the size, the aspect ratio when both
    // spacings are positive, and the configuration record; null otherwise.
    static YSmartPtr<YMutableMediaType> mediaTypeFromFormatDescription(const YCMFormatDescription* description);

    // The picture as a sample of a copy of the type sized to it: wrapped without a copy for
    // formats other than YV12 when asked, converted from 2VUY for YV12, else copied. Null when
    // the picture cannot be locked.
    static YSmartPtr<YMediaSample> sampleFromPixelBuffer(YPixelBuffer* pixelBuffer, YMediaType* type, bool wrap,
                                                         double time);
    // A copy of the coded bytes, range by range.
    static YSmartPtr<YMediaSample> sampleFromSampleBuffer(const YCMSampleBuffer* sampleBuffer, YMediaType* type,
                                                          double time);
    // The picture of a sample over a pixel buffer, retained for the caller; null for other buffers.
    static YSmartPtr<YPixelBuffer> pixelBufferFromSample(const YMediaSample* sample);

    YMediaHelpersApple() = delete;
};
