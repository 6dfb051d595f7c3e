// What the HVP session tells the connection-info panel: the socket's byte counters, the cloud
// transport, the round-trip time, one dictionary per display's video and the sound's delays.
// Every source is read under its own lock while the session mutex is held; a missing source
// leaves its keys out.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoFrameStatistics.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include <mutex>
#include <string>

namespace {

// Builds the dictionaries that describe a running session. connectionInfo is the entry: it takes
// the session mutex, answers null until the state is past the wait for the first frame, and then
// adds one group of keys after another to a single dictionary. For a display it calls the
// videoStatistics overload that takes a client, which reads the frame record, decoder name and
// size and hands them to the overload that turns them into keys. Delays arrive in microseconds and
// leave as whole milliseconds.
constexpr int64_t kHVPStatisticsDisplayKeys = 10;
// Indexed by the format code, so the order carries the meaning: code 2 reads H264. A name inserted
// in the middle would relabel the codes after it.
constexpr const char* kHVPStatisticsFormatNames[] = {"RLE", "YVS", "H264", "Progressive", "Intercodec", "HEVC"};

// A null value leaves the key absent, which lets callers pass optional names without testing them
// first.
void HVPStatisticsPut(YMutableDictionary* into, const char* key, YObject* value)
{
    if (value) into->setObjectForKey(value, YStr(key).get());
}

// Integer division drops the fraction: 1999 gives 1 and 999 gives 0.
YSmartPtr<YNumber> HVPStatisticsMilliseconds(int64_t microseconds)
{
    return YNumber::numberWithLong(microseconds / 1000);
}

YSmartPtr<YArray> HVPStatisticsFormatNames(const std::vector<int64_t>& formats)
{
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    // The list keeps the order and length of the codes. One outside the table is shown as its
    // number, so 6 becomes "6" and -1 becomes "-1", and the range test also keeps the index within
    // the array.
    for (int64_t code : formats)
        names->addObject(code >= 0 && code < int64_t(std::size(kHVPStatisticsFormatNames))
                             ? YStr(kHVPStatisticsFormatNames[code]).get()
                             : YStr(std::to_string(code).c_str()).get());
    return names;
}

// The endpoint may be the socket itself or an input stream that leads to one. Null or any other
// type gives null, and the caller then leaves out both byte counters.
YSmartPtr<YSocket> HVPStatisticsSocket(YObject* endpoint)
{
    if (!endpoint) return nullptr;
    if (YSmartPtr<YSocket> socket = YCast<YSocket>(endpoint)) return socket;
    YSmartPtr<YSocketInputStream> stream = YCast<YSocketInputStream>(endpoint);
    return stream ? stream->socket() : nullptr;
}

} // namespace

YSmartPtr<YString> HVRemoteConnectionHVP::videoDisplayKey(int64_t index)
{
    // Indexes 0 to 9 have a key; -1 and 10 give null, so a caller that stores under the key must
    // stay in this range.
    if (index < 0 || index >= kHVPStatisticsDisplayKeys) return nullptr;
    return YStr(("kRemoteConnectionHVPVideoDisplay" + std::to_string(index)).c_str());
}

// Works from its arguments alone and reads no session state, so it can be given a hand-made
// record.
YSmartPtr<YDictionary> HVRemoteConnectionHVP::videoStatistics(const HVPVideoFrameStatistics& record, YString* decoderName,
                                                              YIntSize contentSize)
{
    YSmartPtr<YMutableDictionary> video = YMutableDictionary::dictionary();
    YMutableDictionary* v = video.get();
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoCaptureDelay", HVPStatisticsMilliseconds(record.captureDelay).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoEncodingDelay", HVPStatisticsMilliseconds(record.encodingDelay).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoProcessingDelay", HVPStatisticsMilliseconds(record.processingDelay).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoBufferDelay", HVPStatisticsMilliseconds(record.bufferDelay).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoDecodingDelay", HVPStatisticsMilliseconds(record.decodingDelay).get());
    // Quality and rate carry their own flags, so a value of 0 is still shown when the flag is set.
    if (record.hasQuality) HVPStatisticsPut(v, "kRemoteConnectionHVPVideoQuality", YNumber::numberWithDouble(record.quality).get());
    if (record.hasRate) HVPStatisticsPut(v, "kRemoteConnectionHVPVideoRate", YNumber::numberWithLong(record.rate).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoEncoderName", record.encoderName.get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoEncoderFrameDelay", YNumber::numberWithLong(record.encoderFrameDelay).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoInName", record.inputName.get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoDecoderName", decoderName);
    // The agent's processing overlaps its capture and encoding, so it is not part of the latency.
    const int64_t latency = record.captureDelay + record.encodingDelay + record.bufferDelay + record.decodingDelay;
    // The sum is made in microseconds and converted once: four delays of 1600 each show as 1 but
    // give a total of 6, so the total can exceed the sum of the shown parts.
    HVPStatisticsPut(v, "kRemoteConnectionHVPTotalLatency", HVPStatisticsMilliseconds(latency).get());
    HVPStatisticsPut(v, "kRemoteConnectionPhysWidth", YNumber::numberWithLong(contentSize.width).get());
    HVPStatisticsPut(v, "kRemoteConnectionPhysHeight", YNumber::numberWithLong(contentSize.height).get());
    HVPStatisticsPut(v, "kRemoteConnectionHVPVideoEncoderDebugInfo", record.debugInfo.get());
    return video;
}

// The client must not be null; both calls in connectionInfo test it first.
YSmartPtr<YDictionary> HVRemoteConnectionHVP::videoStatistics(HVPVideoClient* video)
{
    return videoStatistics(video->frameStatistics(), video->decoderName().get(), video->contentSize());
}

YSmartPtr<YDictionary> HVRemoteConnectionHVP::connectionInfo() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The states are compared by their order, so where a new one is placed among them decides
    // whether it has statistics. Null differs from an empty dictionary, which this method does not
    // use to say "not yet".
    if (state_ <= kHVPStateWaitFirstFrame) return nullptr;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    YMutableDictionary* out = info.get();
    if (YSmartPtr<YSocket> socket = HVPStatisticsSocket(link_.networkEndpoint())) {
        HVPStatisticsPut(out, "kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(socket->totalBytesRead()).get());
        HVPStatisticsPut(out, "kRemoteConnectionTotalBytesOut", YNumber::numberWithUnsignedLongLong(socket->totalBytesWritten()).get());
    }
    if (settings() && settings()->useCloud()) {
        HVPStatisticsPut(out, "kRemoteConnectionCloudConnectionType", transportKindName().get());
        // Through the hub the streams are enciphered only with the key the cloud service hands out.
        const bool encrypted = link_.client() && link_.client()->isStreamEncrypted();
        HVPStatisticsPut(out, "kRemoteConnectionEncryption",
                         YStr(encrypted ? "AES-128-CBC with the cloud's stream key" : "none (the cloud service gave no stream key)").get());
    }
    if (link_.client()) HVPStatisticsPut(out, "kRemoteConnectionHVPRTT", HVPStatisticsMilliseconds(link_.client()->roundTrip()).get());
    // The main display has the fixed number 0, and the formats are listed for it alone.
    if (displays_.main()->videoClient) {
        HVPStatisticsPut(out, "kRemoteConnectionHVPVideoDisplay0", videoStatistics(displays_.main()->videoClient.get()).get());
        HVPStatisticsPut(out, "kRemoteConnectionHVPVideoServerFormats",
                         HVPStatisticsFormatNames(displays_.main()->videoClient->serverFormats()).get());
    }
    // Others are numbered from 1, so positions 0 to 8 fill keys 1 to 9 and further displays are
    // left out. The bound also keeps videoDisplayKey from returning null, which matters because
    // the key is used below without a test.
    for (uint64_t i = 0; i < displays_.others()->count() && i + 1 < uint64_t(kHVPStatisticsDisplayKeys); ++i) {
        HVRemoteDisplay* display = YCast<HVRemoteDisplay>(displays_.others()->objectAtIndex(i)).get();
        // A display without video is skipped but keeps its number: if the first of the others has
        // none, the second is still display 2.
        if (display && display->videoClient)
            out->setObjectForKey(videoStatistics(display->videoClient.get()).get(), videoDisplayKey(int64_t(i) + 1).get());
    }
    // The sound client through the session's own accessor (the mutex is recursive).
    if (YSmartPtr<HVPSoundClient> sound = soundClient()) {
        // Set to zero first, so both have a defined value whatever timings writes.
        int64_t encodingDelay = 0, bufferedTime = 0;
        sound->timings(&encodingDelay, &bufferedTime);
        HVPStatisticsPut(out, "kRemoteConnectionHVPAudioEncodingDelay", HVPStatisticsMilliseconds(encodingDelay).get());
        HVPStatisticsPut(out, "kRemoteConnectionHVPAudioEncoderName", sound->encoderName().get());
        HVPStatisticsPut(out, "kRemoteConnectionHVPAudioBufferedTime", HVPStatisticsMilliseconds(bufferedTime).get());
        HVPStatisticsPut(out, "kRemoteConnectionHVPAudioDecoderName", sound->decoderName().get());
        // The target delay is passed on as a double, without the division by 1000 that the two
        // times above go through.
        HVPStatisticsPut(out, "kRemoteConnectionHVPAudioJitter", YNumber::numberWithDouble(sound->targetDelay()).get());
    }
    return info;
}
