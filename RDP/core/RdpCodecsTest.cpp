// The codec set: which contexts a prepare makes, that a made context is neither made nor reset
// again, which contexts a reset reaches, and the video manager taken from the class factory.

#include "RDP/core/RdpCodecs.h"

#include "RDP/codec/H264.h"
#include "RDP/codec/Nsc.h"
#include "RDP/codec/Rfx.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// The set is freed when the holder leaves scope, so an ASSERT that returns early from a test body
// still releases the contexts made up to that point.
struct CodecsHolder {
    rdpCodecs codecs;
    CodecsHolder() { rdp_codecs_init(&codecs, this); }
    ~CodecsHolder() { rdp_codecs_free(&codecs); }
};

// A video manager for the factory to make. It counts its resets and answers each with a result the
// test picks, so a test can see both that a reset arrived and how its failure travels back.
class RdpCodecsTestVideoManager : public YObject, public MRDPVideoDecoder {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static YObject* create() { return new RdpCodecsTestVideoManager(); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        // The conversion to MRDPVideoDecoder must come before the one to void*. With two bases,
        // that part may lie at another address than the object, and the caller turns the void*
        // straight back into the interface it named.
        if (name == MRDPVideoDecoder::kClassName)
            return static_cast<MRDPVideoDecoder*>(const_cast<RdpCodecsTestVideoManager*>(this));
        return YObject::cast(name);
    }
    int32_t reset() override
    {
        ++resets;
        return resetResult;
    }
    // Static because the factory makes the object and the test holds it only as an interface.
    // Counts add up over instances, so a test compares with a value taken beforehand.
    static inline int resets = 0;
    static inline int32_t resetResult = 0;
};
const YClassName RdpCodecsTestVideoManager::kClassName = "RdpCodecsTestVideoManager";

TEST(RdpCodecsTest, PrepareMakesOnlyTheAskedContextsAndEachOnce)
{
    CodecsHolder h;
    ASSERT_TRUE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecRemoteFX | kRdpCodecNSCodec, 640, 480));
    RFX_CONTEXT* rfx = h.codecs.rfx;
    ASSERT_NE(rfx, nullptr);
    ASSERT_NE(h.codecs.nsc, nullptr);
    EXPECT_EQ(h.codecs.planar, nullptr);
    EXPECT_EQ(h.codecs.clear, nullptr);
    EXPECT_EQ(h.codecs.progressive, nullptr);
    EXPECT_EQ(h.codecs.h264, nullptr);
    EXPECT_EQ(rfx->width, 640);
    // A second prepare keeps the context as it was: not remade, not reset to the new size.
    ASSERT_TRUE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecRemoteFX | kRdpCodecPlanar | kRdpCodecClearCodec |
                                                          kRdpCodecProgressive,
                                           800, 600));
    EXPECT_EQ(h.codecs.rfx, rfx);
    EXPECT_EQ(rfx->width, 640);
    EXPECT_NE(h.codecs.planar, nullptr);
    EXPECT_NE(h.codecs.clear, nullptr);
    EXPECT_NE(h.codecs.progressive, nullptr);
    EXPECT_FALSE(hrdp_client_codecs_prepare(nullptr, kRdpCodecRemoteFX, 1, 1));
}

TEST(RdpCodecsTest, ResetReachesTheFlaggedContextsAndH264ThroughEitherVideoFlag)
{
    CodecsHolder h;
    ASSERT_TRUE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecRemoteFX | kRdpCodecNSCodec | kRdpCodecAVC420, 64, 64));
    ASSERT_NE(h.codecs.h264, nullptr);
    EXPECT_TRUE(hrdp_client_codecs_reset(&h.codecs, kRdpCodecNSCodec, 320, 200));
    // Only NSCodec was flagged, so its width goes from 64 to 320 while the other two keep the 64
    // from the prepare.
    EXPECT_EQ(h.codecs.nsc->width, 320);
    EXPECT_EQ(h.codecs.rfx->width, 64);
    EXPECT_EQ(h.codecs.h264->width, 64u);
    // AVC444 alone resets the AVC420 context too; contexts never made are skipped.
    EXPECT_TRUE(hrdp_client_codecs_reset(&h.codecs, kRdpCodecAVC444 | kRdpCodecClearCodec, 1024, 768));
    EXPECT_EQ(h.codecs.h264->width, 1024u);
    EXPECT_EQ(h.codecs.h264->height, 768u);
    EXPECT_EQ(h.codecs.rfx->width, 64);
    EXPECT_FALSE(hrdp_client_codecs_reset(nullptr, kRdpCodecAVC420, 1, 1));
}

TEST(RdpCodecsTest, FreeingAnEmptySetFreesNothingAndLeavesItEmpty)
{
    rdpCodecs codecs;
    rdp_codecs_init(&codecs, &codecs);
    EXPECT_EQ(codecs.context, &codecs);
    // The second call runs on the set as the first one left it, which a pointer left dangling by
    // the first would not survive.
    rdp_codecs_free(&codecs);
    rdp_codecs_free(&codecs);
    EXPECT_EQ(codecs.rfx, nullptr);
    EXPECT_EQ(codecs.videoManager, nullptr);
    rdp_codecs_free(nullptr);
}

TEST(RdpCodecsTest, TheVideoManagerComesFromTheFactoryOnceRegistered)
{
    {
        // This block has to run before the registration below: the AVC444 prepare fails because
        // the factory has nothing yet under the video manager's name. The registration goes into
        // the shared factory and is not undone here.
        CodecsHolder h;
        // Earlier contexts of the same call stay when a later one fails.
        EXPECT_FALSE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecNSCodec | kRdpCodecAVC444, 64, 64));
        EXPECT_NE(h.codecs.nsc, nullptr);
        EXPECT_EQ(h.codecs.videoManager, nullptr);
    }
    YClassFactory::sharedFactory()->registerImplementation(RdpCodecsTestVideoManager::kClassName,
                                                           kRDPGFXVideoManagerName, &RdpCodecsTestVideoManager::create, 1);
    CodecsHolder h;
    ASSERT_TRUE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecAVC444, 64, 64));
    MRDPVideoDecoder* manager = h.codecs.videoManager;
    ASSERT_NE(manager, nullptr);
    // The set holds the one reference. A count of 2 would mean the making left an extra one
    // behind.
    EXPECT_EQ(YInterfaceRetainCount(manager), 1);
    EXPECT_TRUE(hrdp_client_codecs_prepare(&h.codecs, kRdpCodecAVC444, 64, 64));
    EXPECT_EQ(h.codecs.videoManager, manager);
    const int before = RdpCodecsTestVideoManager::resets;
    // The manager was made under AVC444 and is reached here through AVC420.
    EXPECT_TRUE(hrdp_client_codecs_reset(&h.codecs, kRdpCodecAVC420, 64, 64));
    EXPECT_EQ(RdpCodecsTestVideoManager::resets, before + 1);
    // The failure must come back as false. The result is set to 0 again afterwards because it is
    // static and would outlive this test.
    RdpCodecsTestVideoManager::resetResult = -1;
    EXPECT_FALSE(hrdp_client_codecs_reset(&h.codecs, kRdpCodecAVC444, 64, 64));
    RdpCodecsTestVideoManager::resetResult = 0;
}

} // namespace
