// Frames of a 640 by 480 YVS picture through the HVP video client: handed to handleMessage as the
// transport would, queued, taken by the video thread and decoded into the framebuffer; against
// the same frames given to the YVS decoder alone. The frames are made once by the agent's
// encoder (Tests/HVPAgent/yvs_tool.py).

#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int64_t kHVPVideoClientBenchWidth = 640;
constexpr int64_t kHVPVideoClientBenchHeight = 480;
// One benchmark iteration plays all of these frames, so the item counts below are iterations times
// 8.
constexpr int kHVPVideoClientBenchFrames = 8;

// A full picture coded again and again, as the agent's encoder codes it.
const std::vector<std::vector<uint8_t>>& HVPVideoClientBenchFrames()
{
    // Runs once, on first use, and both benchmarks share the result, so the Python encoder never
    // runs inside a timed loop. A failure is kept as well: an empty list stays empty for the rest
    // of the process.
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> out;
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/hvp-video-bench-XXXXXX";
        if (!mkdtemp(pattern)) return out;
        const std::filesystem::path folder(pattern);
        std::string scenario = R"({"width":640,"height":480,"source":{"kind":"screen","seed":5},"frames":[)";
        // Every entry but the first starts with its own comma, which keeps the JSON list valid
        // without a special case at the end.
        for (int n = 0; n < kHVPVideoClientBenchFrames; ++n)
            // The first frame sends the tables and a quantisation factor, which the later ones keep.
            scenario += n ? R"(,{"rects":[{"x":0,"y":0,"w":640,"h":480}]})"
                          : R"({"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":640,"h":480}]})";
        scenario += "]}";
        std::ofstream(folder / "scenario.json") << scenario;
        const std::string command = "/usr/bin/python3 " + halvane::test::sourcePath("Tests/HVPAgent/yvs_tool.py").string() + " frames " +
                                    (folder / "scenario.json").string() + " " + folder.string();
        // A missing interpreter or a failing script both give a nonzero status; the list is then
        // returned empty and the benchmarks skip themselves.
        if (std::system(command.c_str()) != 0) return out;
        for (int n = 0; n < kHVPVideoClientBenchFrames; ++n) {
            std::ifstream in(folder / ("frame" + std::to_string(n) + ".yvs"), std::ios::binary);
            // A file that can't be opened adds an empty frame instead of stopping the loop, so the
            // length of the list alone does not show that the encoder wrote anything.
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove_all(folder);
        return out;
    }();
    return frames;
}

// Checks both signs of failure: a list that is too short when setup or the script failed, and an
// empty first frame when the script succeeded but left no file to read.
bool HVPVideoClientBenchHaveFrames()
{
    const std::vector<std::vector<uint8_t>>& frames = HVPVideoClientBenchFrames();
    return frames.size() == size_t(kHVPVideoClientBenchFrames) && !frames[0].empty();
}

// Both benchmarks describe the stream through this one function, so the client and the bare
// decoder are set up for the same format and size.
YSmartPtr<YMutableMediaType> HVPVideoClientBenchType()
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatYVS);
    type->setIntAttribute(kYMediaAttributeWidth, int32_t(kHVPVideoClientBenchWidth));
    type->setIntAttribute(kYMediaAttributeHeight, int32_t(kHVPVideoClientBenchHeight));
    return type;
}

// Turns a message into the bytes that the client would get from the wire. They are copied into a
// vector because the encoder, and the data reached through it, is released on return.
std::vector<uint8_t> HVPVideoClientBenchCoded(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    message->encodeWithEncoder(encoder.get());
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

// Gives the go-ahead at once, as a session that shows everything would.
class HVPVideoClientBenchSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    // Called when the display layout message is handled; this is where the client gets the
    // framebuffer it draws into, so the layout has to be delivered before any frame.
    void onDisplays(HVPVideoClient* client, HVPVideoDisplaySetup*) { client->setOutput(framebuffer.get(), renderer); }
    // Resuming inside the callback means the client never waits for a viewer, so the benchmark
    // measures its own work and not a pause. The media type callback below does the same.
    void onNewFrame(HVPVideoClient* client) { client->resume(); }
    void onMediaType(HVPVideoClient* client, YMediaType*) { client->resume(); }
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    // The renderer is created by interface name through the class factory, so this code does not
    // depend on a concrete renderer class.
    YSmartPtr<YObject> rendererObject = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
    // A plain pointer into rendererObject, which keeps the instance alive. Members are initialised
    // in the order they are declared, so this one has to stay below rendererObject.
    MHVPRenderer* renderer = YCastPtr<MHVPRenderer>(rendererObject.get());
};
const YClassName HVPVideoClientBenchSession::kClassName = "HVPVideoClientBenchSession";

void BM_HVPVideoClientYVSFrames(benchmark::State& state)
{
    if (!HVPVideoClientBenchHaveFrames()) return state.SkipWithError("no frames from the agent");
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    YSmartPtr<HVPVideoClientBenchSession> session = YMake<HVPVideoClientBenchSession>();
    // All three callbacks are connected before the first message is delivered; otherwise the
    // layout would arrive with nobody to set the output, and the media type with nobody to resume
    // the client.
    video->newFrameCallback.addSynchronous(session.get(), &HVPVideoClientBenchSession::onNewFrame);
    video->mediaTypeCallback.addSynchronous(session.get(), &HVPVideoClientBenchSession::onMediaType);
    video->displayInfoCallback.addSynchronous(session.get(), &HVPVideoClientBenchSession::onDisplays);
    session->framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    // The messages go in the order a stream needs them: first the display layout, which leads to
    // setOutput, then the media type, then the frames. Only the frames are timed.
    HVPVideoMessageDisplayInfo layout(1, YIntRect{0, 0, 640, 480}, YIntRect{0, 0, 640, 480}, nullptr, false);
    const std::vector<uint8_t> layoutBytes = HVPVideoClientBenchCoded(&layout);
    hvp_channel_fuzz::deliver(video.get(), layoutBytes.data(), layoutBytes.size());
    YSmartPtr<YMutableMediaType> type = HVPVideoClientBenchType();
    HVPVideoMessageMediaType change(type.get());
    const std::vector<uint8_t> changeBytes = HVPVideoClientBenchCoded(&change);
    hvp_channel_fuzz::deliver(video.get(), changeBytes.data(), changeBytes.size());
    // The frame messages are encoded ahead of the loop, so the measured time holds their delivery
    // and decoding but not the cost of building them.
    std::vector<std::vector<uint8_t>> coded;
    for (const std::vector<uint8_t>& frame : HVPVideoClientBenchFrames()) {
        // The sample carries no media type here, as the client has already been told it by the
        // media type message; the decoder benchmark passes the type with each sample instead.
        YSmartPtr<YMediaSample> sample = YMediaSample::sampleWithBytes(nullptr, frame.data(), frame.size(), 0, nullptr, 0.0);
        HVPVideoMessageFrameData message(sample.get(), false);
        coded.push_back(HVPVideoClientBenchCoded(&message));
    }
    for (auto _ : state) {
        // The same eight messages can be replayed in every iteration because each round starts
        // again with frame 0, which brings the tables and factor that frames 1 to 7 rely on.
        for (const std::vector<uint8_t>& message : coded) hvp_channel_fuzz::deliver(video.get(), message.data(), message.size());
        // Done when the video thread has taken and decoded every frame.
        video->waitUntilQueueEmpty();
    }
    // Stopped by hand before the locals go: session is declared after video, so its reference
    // would be dropped first, while the client could still be calling back into it.
    video->stop();
    // With 100 iterations this reports 800 frames, so the rate reads as frames per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kHVPVideoClientBenchFrames);
}
// Decoding happens on the video thread, so the CPU time of the benchmark thread would leave out
// most of the work; wall time includes it.
BENCHMARK(BM_HVPVideoClientYVSFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lower bound for the client: the same frames, pixel format and size, but no messages, no
// queue and no second thread handing work over. The difference between the two times is what the
// client adds.
void BM_HVPVideoClientDecoderAlone(benchmark::State& state)
{
    if (!HVPVideoClientBenchHaveFrames()) return state.SkipWithError("no frames from the agent");
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    // The same pixel format as in the client benchmark, so that both decode into the same kind of
    // framebuffer.
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<HVPYVSDecoder> decoder = YMake<HVPYVSDecoder>();
    decoder->setFrameBufferLayer(layer.get());
    YSmartPtr<YMutableMediaType> type = HVPVideoClientBenchType();
    // The decoder gets its output layer and its input type before the first sample, since the
    // frames themselves are handed over as bare bytes.
    decoder->setInputType(type.get());
    for (auto _ : state)
        for (const std::vector<uint8_t>& frame : HVPVideoClientBenchFrames()) {
            // Wrapping the bytes in a sample is inside the timed loop, so this figure holds
            // slightly more than the pure decoding.
            YSmartPtr<YMediaSample> sample = YMediaSample::sampleWithBytes(type.get(), frame.data(), frame.size(), 0, nullptr, 0.0);
            decoder->putSample(sample.get());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHVPVideoClientBenchFrames);
}
BENCHMARK(BM_HVPVideoClientDecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
