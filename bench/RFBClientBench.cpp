// The VNC protocol reader on a FramebufferUpdate of 64 x 64 Raw rectangles covering 1024 x 768,
// read by RFBClient::processServerMessage from memory, against the Raw decoder alone on the same
// rectangles from memory (the reference); each reads one endless stream repeating its bytes. The
// reader's cost is the ratio of the two times.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kWidth = 1024;
constexpr int64_t kHeight = 768;
// Has to divide both sides of the picture, since picture() cuts no partial rectangles: 16 across
// and 12 down make 192.
constexpr int64_t kTile = 64;

// The same pixel bytes in two wrappings, in the same rectangle order, so that both benchmarks
// decode equal data.
struct Picture {
    std::vector<uint8_t> update; // the whole message
    std::vector<uint8_t> pixels; // only the rectangles' pixel bytes, for the decoder alone
    std::vector<YIntRect> rects;
};

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    // High byte first, as the protocol sends its integers; bits above the low 16 are dropped.
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

const Picture& picture()
{
    // Built on the first call and kept until the program ends, so the streams can hold references
    // to its vectors.
    static const Picture made = [] {
        Picture p;
        // Message type 0, FramebufferUpdate, and a padding byte; the rectangle count follows. With
        // 12 header bytes and 16384 pixel bytes for each of the 192 rectangles the message is 4 +
        // 192 * 16396 = 3148036 bytes.
        p.update = {0, 0};
        put16(p.update, uint32_t((kWidth / kTile) * (kHeight / kTile)));
        for (int64_t y = 0; y < kHeight; y += kTile)
            for (int64_t x = 0; x < kWidth; x += kTile) {
                p.rects.push_back(YIntRect{x, y, kTile, kTile});
                put16(p.update, uint32_t(x));
                put16(p.update, uint32_t(y));
                put16(p.update, kTile);
                put16(p.update, kTile);
                p.update.insert(p.update.end(), 4, 0); // Raw
                for (int64_t i = 0; i < kTile * kTile * 4; ++i) {
                    uint8_t byte = uint8_t(i * 7 + x + y);
                    p.update.push_back(byte);
                    p.pixels.push_back(byte);
                }
            }
        return p;
    }();
    return made;
}

YSmartPtr<RFBFramebuffer> framebuffer()
{
    auto made = YMake<RFBFramebuffer>(0);
    made->setInternalFormat(kYBitmapFormatBGRA32);
    made->setPhysicalSize(kWidth, kHeight);
    return made;
}

// The same bytes over and over, so that one stream serves every iteration as a connection would.
class RepeatingInputStream : public YInputStream {
public:
    explicit RepeatingInputStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    YClassName className() const override { return "RepeatingInputStream"; }
    // The data never runs out, so there is nothing to wait for.
    YResult waitForBytes(double) override { return kYResultOK; }
    // Always fills the whole request, going back to the start where the bytes end. With 6 bytes
    // left, a read of 10 copies those 6, wraps position_ to 0 and copies 4 more. The vector needs
    // at least one byte for the loop to advance.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        uint64_t done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (done < length) {
            uint64_t n = std::min<uint64_t>(length - done, bytes_.size() - position_);
            std::memcpy(out + done, bytes_.data() + position_, n);
            done += n;
            position_ = (position_ + n) % bytes_.size();
        }
        *count = done;
        return kYResultOK;
    }

private:
    // Not a copy: the vector has to outlive the stream.
    const std::vector<uint8_t>& bytes_;
    uint64_t position_ = 0;
};

class QuietDelegate : public YObject, public MRFBClientDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "QuietDelegate"; }
    void* cast(YClassName name) const override
    {
        // The static_cast comes first because the interface is a second base, whose address within
        // the object can differ from that of the object itself; a plain this passed through void*
        // would lose that adjustment.
        if (name == MRFBClientDelegate::kClassName)
            return const_cast<MRFBClientDelegate*>(static_cast<const MRFBClientDelegate*>(this));
        return YObject::cast(name);
    }
    void rfbClientDidUpdateFramebuffer(RFBClient*, bool, YIntRect) override { ++updates; }
    int64_t updates = 0;
};

void BM_ReaderRawUpdate(benchmark::State& state)
{
    const Picture& p = picture();
    YSmartPtr<RFBFramebuffer> target = framebuffer();
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(target.get());
    auto renderer = YMake<HVGLRenderer>();
    renderer->setDesktopRect(YIntRect{0, 0, kWidth, kHeight});
    auto delegate = YMake<QuietDelegate>();
    // Collects in memory whatever the client sends, so no socket takes part in the timing.
    YSmartPtr<YMutableData> written = YMutableData::data();
    auto output = YMake<YDataOutputStream>(written.get());
    auto client =
        YMake<RFBClient>(kYBitmapFormatRGB565, kYBitmapFormatBGRA32, layer.get(), renderer.get(), nullptr);
    client->setDelegate(delegate.get());
    auto input = YMake<RepeatingInputStream>(p.update);
    client->attachStreams(input.get(), output.get());
    for (auto _ : state) {
        bool update = false, displayInfo = false;
        // One call has to consume exactly one message: the stream repeats without a gap, so a byte
        // too many or too few would make the next iteration start in the middle of a message.
        if (client->processServerMessage(&update, &displayInfo) != 0) state.SkipWithError("update failed");
        benchmark::ClobberMemory();
    }
    // Counts pixel bytes only, leaving out the 4 + 192 * 12 = 2308 header bytes, so that the rate
    // compares directly with the decoder's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.pixels.size()));
}
BENCHMARK(BM_ReaderRawUpdate);

void BM_ReaderRawUpdateReference_RawDecoder(benchmark::State& state)
{
    const Picture& p = picture();
    YSmartPtr<RFBFramebuffer> target = framebuffer();
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(target.get());
    RFBPixelFormat format;
    auto input = YMake<RepeatingInputStream>(p.pixels);
    auto source = YMake<RFBNetworkSource>(input.get());
    // Encoding 0 is Raw. The decoder is set up once and serves all iterations, as this data has no
    // state to start anew.
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(0);
    decoder->setup(source.get(), layer.get());
    for (auto _ : state) {
        // The pixel stream has no headers, so the rectangles must come in the order they were
        // recorded; 192 of them use up its 3145728 bytes and bring it back to the start.
        for (const YIntRect& rect : p.rects)
            if (decoder->decode(format, rect) != 0) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.pixels.size()));
}
BENCHMARK(BM_ReaderRawUpdateReference_RawDecoder);

} // namespace
