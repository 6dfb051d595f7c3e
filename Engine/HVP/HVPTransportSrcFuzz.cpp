// Feeds arbitrary bytes to a transport source: as a recording for the playback-info reader, and
// as the session stream for the reader thread (message mode in either framing, or transport
// packets, as the first byte chooses). The reader must end with an error result or the stream's
// end, never read outside its buffers; paced packets are cut short by cancelling.
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace {

class HVPTransportSrcFuzzEnd : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void onError(YResult) { finish(); }
    void onEnd() { finish(); }
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};
const YClassName HVPTransportSrcFuzzEnd::kClassName = "HVPTransportSrcFuzzEnd";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    YSmartPtr<YData> bytes = YData::dataWithBytes(data + 1, size - 1);
    {
        YSmartPtr<HVPTransportSrc> player = YMake<HVPTransportSrc>(nullptr);
        HVPVersion version;
        YSmartPtr<YDictionary> info;
        player->readPlaybackInfo(YDataInputStream::inputStreamWithData(bytes.get()).get(), &version, &info);
    }
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    dest->replaceOutputStream(YMake<YDataOutputStream>(YMutableData::data().get()).get(), (data[0] & 4) != 0);
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(dest.get());
    YSmartPtr<HVPTransportSrcFuzzEnd> end = YMake<HVPTransportSrcFuzzEnd>();
    source->errors().addSynchronous(end.get(), &HVPTransportSrcFuzzEnd::onError);
    source->recordingEndEvents().addSynchronous(end.get(), &HVPTransportSrcFuzzEnd::onEnd);
    source->replaceTransportStreams(YDataInputStream::inputStreamWithData(bytes.get()).get());
    if (data[0] & 1) source->setVarintFraming();
    if (data[0] & 2) {
        source->setTransportMode();
        dest->switchToTransport();
    }
    source->setPlaybackRate(1000000, 1);
    source->start();
    {
        std::unique_lock<std::mutex> lock(end->mutex);
        end->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return end->ended; });
    }
    source->cancel();
    dest->cancel();
    return 0;
}
