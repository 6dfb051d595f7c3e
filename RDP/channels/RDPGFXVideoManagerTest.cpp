// AVC444 through the surface's video manager: with OpenH264 the only video decoder the first
// command probes and decodes the main view, its pictures reach the session's video layer, which
// takes the framebuffer layer's place at the renderer once; LC 2 takes in parameter sets only.
// With a failing hardware decoder registered ahead of OpenH264 the first command falls back and
// succeeds; a failure on a later command is final for that surface, and a new surface probes again.

#include "RDP/channels/RDPGFXScreenTestSupport.h"
#include "RDP/channels/RDPGFXVideoManager.h"

#include "RDP/codec/H264.h"
#include "RDP/codec/ImageCopy.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::RDPGFXScreenTest;
using Bytes = std::vector<uint8_t>;

// Draws nothing and records which layers are added and removed, by class name, so a test can check
// the order of the swap.
class RDPGFXVideoTestRenderer : public YObject, public MHVPRenderer {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPGFXVideoTestRenderer"; }
    void* cast(YClassName name) const override
    {
        if (name == MHVPRenderer::kClassName) return const_cast<MHVPRenderer*>(static_cast<const MHVPRenderer*>(this));
        return YObject::cast(name);
    }
    YSmartPtr<YGLContext> renderContext() const override { return nullptr; }
    void setTransparentMode(bool) override {}
    void setWindowMode() override {}
    bool hasContent() const override { return false; }
    void addLayer(HVPLayer* layer) override { calls.push_back(std::string("add ") + layer->className()); }
    void removeLayer(HVPLayer* layer) override { calls.push_back(std::string("remove ") + layer->className()); }
    YIntRect desktopRect() const override { return {}; }
    void setDesktopRect(YIntRect) override {}
    std::vector<std::string> calls;
};

// A hardware decoder that takes the first format offered and fails the putSample calls counted
// from `failFrom` on (-1: never); it makes no pictures.
struct RDPGFXVideoTestFailing {
    // Static because the factory makes the decoders and a test has no hold on them beforehand. The
    // values carry over between tests, so a test sets failFrom and puts before it makes a manager.
    static inline int failFrom = 0;
    static inline int puts = 0;
    static inline int made = 0;
};
// Offering the hardware interface is what makes the manager prefer it to OpenH264; the cast below
// has to know that interface for this to work.
class RDPGFXVideoTestDecoder : public YVideoDecoder, public MHardwareCodecParams {
    Y_IMPLEMENTS_INTERFACES()
public:
    static YObject* create()
    {
        ++RDPGFXVideoTestFailing::made;
        return new RDPGFXVideoTestDecoder();
    }
    YClassName className() const override { return "RDPGFXVideoTestDecoder"; }
    void* cast(YClassName name) const override
    {
        if (name == MHardwareCodecParams::kClassName)
            return const_cast<MHardwareCodecParams*>(static_cast<const MHardwareCodecParams*>(this));
        return YVideoDecoder::cast(name);
    }
    YSmartPtr<YString> name() const override { return YString::stringWithUTF8String("failing"); }
    YResult setInputType(YMediaType*) override { return 0; }
    YResult putSample(YMediaSample*) override
    {
        // Counts over all instances. With failFrom 1 the first call is number 0 and succeeds, the
        // second is number 1 and returns -12; with 0 every call fails.
        const int n = RDPGFXVideoTestFailing::puts++;
        return RDPGFXVideoTestFailing::failFrom >= 0 && n >= RDPGFXVideoTestFailing::failFrom ? -12 : 0;
    }
    // No picture ever comes out, so samples in the video layer must come from OpenH264.
    YSmartPtr<YMediaSample> pullSample() override { return nullptr; }
    YSmartPtr<YArray> outputTypes() override { return nullptr; }
    YSmartPtr<YMediaType> outputType() override { return nullptr; }
    // Takes 302, the first format the manager offers, so it becomes a candidate at once.
    YResult setOutputType(YMediaType* type) override { return type && type->format() == 302 ? 0 : -1; }
    bool isHardwareSupported() override { return true; }
    YResult setHardwareEnabled(bool) override { return 0; }
    YResult setHardwareRequired(bool) override { return 0; }
    bool isHardwareUsed() override { return true; }
};

// Annex B access units of a moving picture, from OpenH264's encoder.
std::vector<Bytes> rdpgfxVideoTestStream(uint32_t w, uint32_t h, int frames)
{
    std::vector<Bytes> out;
    H264_CONTEXT* encoder = h264_context_new(1);
    // A failure gives an empty list, which the fixture catches by checking the number of units.
    if (!encoder || h264_context_reset(encoder, w, h) != 1) return out;
    Bytes picture(size_t(w) * h * 4);
    for (int f = 0; f < frames; ++f) {
        // The bytes change along the row, from row to row by 3 and from frame to frame by 40,
        // wrapping at 256, so every picture differs from the one before.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 + f * 40 + (i / (w * 4)) * 3);
        uint8_t* bits = nullptr;
        uint32_t length = 0;
        if (avc420_compress(encoder, picture.data(), HRDP_PIXEL_FORMAT_XRGB32, w * 4, w, h, &bits, &length) < 0) break;
        // Copied out, so the units do not depend on the encoder freed below.
        out.emplace_back(bits, bits + length);
    }
    h264_context_free(encoder);
    return out;
}

class RDPGFXVideoManagerTest : public RDPGFXScreenTest {
protected:
    void SetUp() override
    {
        // The order matters: the layers have to exist before start() passes them to the client
        // context, and the graphics reset comes before any surface is made.
        RDPGFXScreenTest::SetUp();
        renderer = YMake<RDPGFXVideoTestRenderer>();
        framebuffer = YMake<RFBFramebuffer>(0);
        frameBufferLayer = HVGLFrameBufferLayer::create(framebuffer.get());
        videoLayer = HVGLVideoLayer::create();
        RDPGFXClientContext::Output output;
        output.renderer = renderer;
        output.frameBufferLayer = YSmartPtr<HVPLayer>(frameBufferLayer.get());
        output.videoLayer = YSmartPtr<HVPLayer>(videoLayer.get());
        start(64, 48, output);
        ASSERT_EQ(resetGraphics(64, 48), 0u);
        // The units form one running stream, so the tests send them to a surface from the first
        // one on.
        stream = rdpgfxVideoTestStream(64, 48, 4);
        ASSERT_EQ(stream.size(), 4u);
    }
    // An AVC444 command of the access unit with the LC code (the second view empty, or that one).
    uint32_t send(uint16_t surfaceId, const Bytes& unit, uint8_t lc, const Bytes* chroma = nullptr)
    {
        RDPGFXAVC444 avc;
        avc.LC = lc;
        // One region over the whole 64x48 surface; the second view has none, even when it carries
        // data.
        avc.bitstream[0].meta.numRegionRects = 1;
        avc.bitstream[0].meta.regionRects = {{0, 0, 64, 48}};
        avc.bitstream[0].data = unit.data();
        avc.bitstream[0].length = uint32_t(unit.size());
        avc.cbAvc420EncodedBitstream1 = uint32_t(unit.size());
        // Without a second unit the second bitstream stays empty, as for LC 1 and 2, which carry
        // one view.
        if (chroma) {
            avc.bitstream[1].data = chroma->data();
            avc.bitstream[1].length = uint32_t(chroma->size());
        }
        RDPGFXSurfaceCommand c;
        c.surfaceId = surfaceId;
        c.codecId = 0x000E;
        // Points at the local record, which lives until the command has been carried out below.
        c.avc444 = &avc;
        return context->SurfaceCommand(c);
    }
    // The surface's own manager, drawing its decoders from a factory holding the failing decoder
    // ahead of OpenH264.
    RDPGFXVideoManager* managerWithFailingDecoder(uint16_t surfaceId)
    {
        // Made once per test and shared by its managers. Each manager still keeps its own list of
        // candidates used up.
        if (!factory) {
            factory = YMake<YClassFactory>();
            factory->registerImplementation("RDPGFXVideoTestDecoder", YVideoDecoder::kClassName,
                                            &RDPGFXVideoTestDecoder::create, 0);
            factory->registerImplementation(YOpenH264Decoder::kClassName, YVideoDecoder::kClassName,
                                            []() -> YObject* { return new YOpenH264Decoder(); }, 1);
        }
        RDPGFXSurface* s = create(surfaceId, 64, 48);
        auto manager = YMake<RDPGFXVideoManager>(factory.get());
        // The extra reference belongs to the surface's codec set. Without it the manager would go
        // away with the local pointer at the return.
        YInterfaceRetain(static_cast<MRDPVideoDecoder*>(manager.get()));
        // Set before the surface's first command, so that the command uses this manager and its
        // factory, not one made through the shared factory.
        s->codecs.videoManager = manager.get();
        return manager.get();
    }

    YSmartPtr<RDPGFXVideoTestRenderer> renderer;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> frameBufferLayer;
    YSmartPtr<HVGLVideoLayer> videoLayer;
    YSmartPtr<YClassFactory> factory;
    std::vector<Bytes> stream;
};

TEST_F(RDPGFXVideoManagerTest, OpenH264DecodesTheMainViewIntoTheVideoLayer)
{
    create(1, 64, 48);
    EXPECT_FALSE(context->hasDecodedH264());
    // LC 1 brings the main view alone. This first command chooses the decoder, submits the picture
    // and swaps the layers.
    ASSERT_EQ(send(1, stream[0], 1), 0u);
    EXPECT_TRUE(context->hasDecodedH264());
    EXPECT_STREQ(RDPGFXClientContext::codecName(context->lastCodecId()), "avc444");
    // The codec set knows the manager by an interface; object() leads back to the object, which
    // can then be cast to its class.
    auto* manager = YCastPtr<RDPGFXVideoManager>(context->surface(1)->codecs.videoManager->object());
    ASSERT_TRUE(manager && manager->decoder());
    EXPECT_EQ(YString::stringWithUTF8String("OpenH264")->isEqual(manager->decoder()->name().get()), true);
    EXPECT_EQ(manager->decoder()->outputType()->format(), 304) << "NV12, the first format it takes";
    // The first command has ended probing, so this decoder stays until it fails.
    EXPECT_FALSE(manager->isProbing());
    EXPECT_EQ(videoLayer->pendingSampleCount(), 1u);
    // Both layers are taken out before the video layer is put in, so it cannot be in the renderer
    // twice.
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"remove HVGLFrameBufferLayer", "remove HVGLVideoLayer",
                                                         "add HVGLVideoLayer"}));
    EXPECT_TRUE(context->videoLayerShown());
    // One paint begins and ends for the command.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    ASSERT_EQ(send(1, stream[1], 1), 0u);
    EXPECT_EQ(videoLayer->pendingSampleCount(), 2u);
    EXPECT_EQ(renderer->calls.size(), 3u) << "the layers are swapped once";
    // LC 2 carries the chroma view: its parameter sets are taken in, nothing is shown.
    ASSERT_EQ(send(1, stream[2], 2), 0u);
    EXPECT_EQ(videoLayer->pendingSampleCount(), 2u);
    // The command still begins a paint, although it adds no sample.
    EXPECT_EQ(begins, 3);
    // LC 0: the main view decoded, the chroma view's parameter sets taken in.
    ASSERT_EQ(send(1, stream[2], 0, &stream[3]), 0u);
    // One sample more and not two, as the second view yields no picture.
    EXPECT_EQ(videoLayer->pendingSampleCount(), 3u);

    LogCapture log;
    // LC goes from 0 to 2; 3 is refused with an error and a log line.
    EXPECT_EQ(send(1, stream[3], 3), 1359u);
    EXPECT_TRUE(log.contains("HRDP.GFX", kYLogLevelDebug, "YUV444 internal consistency error"));
    // An AVC444 codec id with no record attached has to fail without the missing pointer being
    // followed.
    RDPGFXSurfaceCommand bare;
    bare.surfaceId = 1;
    bare.codecId = 0x000F;
    EXPECT_EQ(context->SurfaceCommand(bare), 1359u) << "no AVC444 record";
}

TEST_F(RDPGFXVideoManagerTest, AFailingHardwareDecoderGivesWayOnTheFirstCommandOnly)
{
    // Every sample fails, so the first decoder is dropped within the first command.
    RDPGFXVideoTestFailing::failFrom = 0;
    RDPGFXVideoTestFailing::puts = 0;
    RDPGFXVideoManager* first = managerWithFailingDecoder(1);
    // The failing decoder is chosen for being hardware and returns -12; the manager then finds
    // OpenH264 and submits the same unit, so the command as a whole succeeds.
    ASSERT_EQ(send(1, stream[0], 1), 0u);
    ASSERT_TRUE(first->decoder());
    EXPECT_EQ(YString::stringWithUTF8String("OpenH264")->isEqual(first->decoder()->name().get()), true)
        << "the same bitstream decoded again by the next candidate";
    // One sample, not two: the failed attempt left nothing in the layer.
    EXPECT_EQ(videoLayer->pendingSampleCount(), 1u);

    // The hardware decoder takes the first command; its failure on the next one is final.
    RDPGFXVideoTestFailing::failFrom = 1;
    // Counting starts again for this manager: its first sample is number 0 and passes, its second
    // is number 1 and fails.
    RDPGFXVideoTestFailing::puts = 0;
    RDPGFXVideoManager* second = managerWithFailingDecoder(2);
    // Success here ends probing with the failing decoder still in place.
    ASSERT_EQ(send(2, stream[0], 1), 0u);
    ASSERT_TRUE(second->decoder());
    EXPECT_EQ(YString::stringWithUTF8String("failing")->isEqual(second->decoder()->name().get()), true);
    // The same -12 that led to a fallback before is now an error for the command, since no other
    // candidate is looked for.
    EXPECT_EQ(send(2, stream[1], 1), 1359u);
    EXPECT_FALSE(second->decoder());
    // init() finds no decoder and probing over, so it cannot bring one back.
    EXPECT_EQ(second->init(true), -1);
    EXPECT_EQ(send(2, stream[2], 1), 1359u);
    // Unit 1 follows unit 0, which this surface's OpenH264 has already decoded.
    EXPECT_EQ(send(1, stream[1], 1), 0u) << "the other surface keeps its decoder";

    // A new surface probes again.
    RDPGFXVideoTestFailing::failFrom = 0;
    RDPGFXVideoTestFailing::puts = 0;
    // The count runs on over all tests in the process, so it is compared with its value at this
    // point and not with a fixed number.
    const int made = RDPGFXVideoTestFailing::made;
    RDPGFXVideoManager* third = managerWithFailingDecoder(3);
    ASSERT_EQ(send(3, stream[0], 1), 0u);
    // The candidates used up are kept per manager, so the third one makes the failing decoder
    // again before it falls back to OpenH264.
    EXPECT_GT(RDPGFXVideoTestFailing::made, made);
    EXPECT_TRUE(third->decoder());
}

TEST(RDPGFXVideoManagerFactoryTest, TheCodecSetMakesTheManagerThroughTheFactory)
{
    rdpCodecs codecs;
    rdp_codecs_init(&codecs, nullptr);
    // Preparing the set for AVC444 is what makes the manager; no surface or client context is
    // needed.
    ASSERT_TRUE(hrdp_client_codecs_prepare(&codecs, kRdpCodecAVC444, 64, 48));
    ASSERT_TRUE(codecs.videoManager);
    auto* manager = YCastPtr<RDPGFXVideoManager>(codecs.videoManager->object());
    ASSERT_TRUE(manager);
    // Each of these calls has one bad argument, a null pointer, a size of 0 or a width of 0, and
    // is refused before any decoder is looked for.
    EXPECT_EQ(manager->decode(nullptr, 4, 64, 48, false), -1);
    // A start code and one NAL header byte, so the refusals below come from the size and the width
    // and not from missing data.
    const uint8_t bytes[] = {0, 0, 1, 0x65};
    EXPECT_EQ(manager->decode(bytes, 0, 64, 48, false), -1);
    EXPECT_EQ(manager->decode(bytes, 4, 0, 48, false), -1);
    EXPECT_EQ(manager->flush(), -1) << "no decoder yet";
    // The same state makes flush() fail but lets reset() succeed, so a codec set that has decoded
    // nothing yet can be reset.
    EXPECT_TRUE(hrdp_client_codecs_reset(&codecs, kRdpCodecAVC444, 64, 48));
    rdp_codecs_free(&codecs);
}

} // namespace
