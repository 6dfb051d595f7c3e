// The graphics pipeline end to end: a server written from the protocol's description
// (Tests/RDPPeer/gfx_peer.py) sends its session through a real drdynvc channel to the plugin, whose
// client context draws into a real software GDI through paint handlers that work as the session's.
// After every message the screen equals the server's model of the desktop, what the paint handlers
// published covers what the message changed on it, and every frame is acknowledged with the total
// since the channel opened. The codecs: uncompressed, planar (the peer's and the stack's encoder),
// RemoteFX from the stack's encoder, ClearCodec, progressive and alpha from their generators,
// AVC420 from OpenH264's encoder, in RDP 8 bulk segments compressed and not, single and in parts.

#include "RDP/channels/RDPDynVCTestSupport.h"
#include "RDP/channels/RDPGFXScreenTestSupport.h"

#include "RDP/codec/H264.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using halvane::test::rdp::Bytes;
using halvane::test::rdp::RDPGFXScreenTest;

// One access unit of a picture, from OpenH264's encoder.
Bytes rdpgfxPeerTestAVC420(uint32_t w, uint32_t h)
{
    Bytes picture(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &picture[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 5), p[2] = uint8_t(200 - x - y), p[3] = 0xFF;
        }
    H264_CONTEXT* encoder = h264_context_new(1);
    Bytes out;
    uint8_t* bits = nullptr;
    uint32_t length = 0;
    if (encoder && h264_context_reset(encoder, w, h) == 1 &&
        avc420_compress(encoder, picture.data(), HRDP_PIXEL_FORMAT_XRGB32, w * 4, w, h, &bits, &length) > 0)
        out.assign(bits, bits + length);
    h264_context_free(encoder);
    return out;
}

// A lossless planar stream of a picture from the stack's encoder (which lists planes bottom-up:
// it is given the picture upside down) and the picture's B, G, R, A pixels.
std::pair<Bytes, Bytes> rdpgfxPeerTestPlanar(uint32_t w, uint32_t h)
{
    Bytes picture = halvane::test::patternBytes(size_t(w) * h * 4, 11);
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 0xFF;
    for (uint32_t y = 0; y < h / 2; ++y)
        for (uint32_t x = 0; x < w; ++x) picture[(y * w + x) * 4] = 0x77; // runs for the RLE planes
    Bytes flipped;
    for (uint32_t y = h; y-- > 0;) flipped.insert(flipped.end(), &picture[y * w * 4], &picture[(y + 1) * w * 4]);
    BITMAP_PLANAR_CONTEXT* encoder = hrdp_bitmap_planar_context_new(0x10 | 0x20, w, h);
    uint32_t size = 0;
    uint8_t* stream =
        encoder ? hrdp_bitmap_compress_planar(encoder, flipped.data(), HRDP_PIXEL_FORMAT_XRGB32, w, h, int32_t(w * 4),
                                              nullptr, &size)
                : nullptr;
    hrdp_bitmap_planar_context_free(encoder);
    Bytes out(stream, stream + (stream ? size : 0));
    std::free(stream);
    return {out, picture};
}

class RDPGFXPeerTest : public RDPGFXScreenTest {
protected:
    void SetUp() override
    {
        RDPGFXScreenTest::SetUp();
        halvane::test::rdp::rdpDynVCTestSentPDUs().clear();
        instance->channelSender = halvane::test::rdp::rdpDynVCTestSender;
        chanMan = YMake<RDPChanMan>();
    }
    void TearDown() override
    {
        if (chanMan) chanMan->close(instance.get());
        RDPGFXScreenTest::TearDown();
    }
    void connect()
    {
        dynvc = YMake<RDPDRDynVCPlugin>(instance.get(), std::vector<YSmartPtr<HVWTSPlugin>>{YSmartPtr<HVWTSPlugin>(plugin.get())});
        ASSERT_EQ(chanMan->loadPlugin(settings, dynvc.get()), 0);
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        chanMan->postConnect(instance.get());
    }
    std::vector<Bytes> feed(const Bytes& pdu)
    {
        chanMan->receiveData(instance.get(), 1004, pdu.data(), pdu.size(), kChannelFlagFirst | kChannelFlagLast,
                             pdu.size());
        chanMan->checkFileDescriptor(instance.get());
        std::vector<Bytes> out;
        out.swap(halvane::test::rdp::rdpDynVCTestSentPDUs());
        return out;
    }
    // The screen against the model (B, G, R a pixel); the first few differences are reported.
    void expectDesktop(int w, int h, const Bytes& model)
    {
        ASSERT_EQ(gdi->width, w);
        ASSERT_EQ(gdi->height, h);
        ASSERT_EQ(model.size(), size_t(w) * h * 3);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* m = &model[(size_t(y) * w + x) * 3];
                const uint32_t want = uint32_t(m[0]) << 16 | uint32_t(m[1]) << 8 | m[2];
                if (screenBGR(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << screenBGR(x, y) << ", not "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Whether the rectangles published since the last call cover the box (l, t, r, b).
    bool paintedCovers(int l, int t, int r, int b) const
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                bool in = false;
                for (const auto& p : painted) in = in || (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height);
                if (!in) return false;
            }
        return true;
    }

    YSmartPtr<RDPChanMan> chanMan;
    YSmartPtr<RDPDRDynVCPlugin> dynvc;
};

TEST_F(RDPGFXPeerTest, TheScreenFollowsTheServersModelThroughEveryCodec)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    const Bytes avc = rdpgfxPeerTestAVC420(64, 48);
    ASSERT_FALSE(avc.empty());
    const auto [planarStream, planarPixels] = rdpgfxPeerTestPlanar(24, 16);
    ASSERT_FALSE(planarStream.empty());
    Bytes picture = halvane::test::patternBytes(64 * 64 * 4, 5);
    for (size_t i = 0; i < picture.size(); i += 4) picture[i] = uint8_t(i / 256 * 4); // smooth rows
    const RFX_RECT rfxRects[] = {{10, 4, 30, 16}, {0, 30, 64, 10}};
    const Bytes rfx = halvane::test::rdp::remoteFxStream(picture, 64, 64, rfxRects, 2);
    ASSERT_FALSE(rfx.empty());
    const std::string input = halvane::test::testHome() + "/gfx-peer-input.txt";
    {
        std::ofstream file(input);
        file << "planar 24 16 " << halvane::test::hex(planarStream.data(), planarStream.size()) << " "
             << halvane::test::hex(planarPixels.data(), planarPixels.size()) << "\n";
        file << "avc420 64 48 " << halvane::test::hex(avc.data(), avc.size()) << "\n";
        file << "rfx 64 64 " << halvane::test::hex(rfx.data(), rfx.size()) << "\n";
    }
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/gfx_peer.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " desktop " + input, {}));

    std::string word;
    ASSERT_TRUE(lines >> word) << "no output from the peer";
    ASSERT_EQ(word, "size");
    uint32_t width = 0, height = 0;
    lines >> width >> height;
    start(width, height);
    connect();
    const std::vector<Bytes> opened = feed(halvane::test::rdp::rdpDynVCCreatePDU(5, RDPGFXPlugin::kChannelName));
    ASSERT_EQ(opened.size(), 2u) << "the create response and the capabilities";

    std::vector<Bytes> answers;
    int messages = 0;
    uint32_t lastTotal = 0;
    std::string text;
    while (lines >> word) {
        if (word == "send") {
            lines >> text;
            clearPaints();
            answers = feed(halvane::test::rdp::rdpDynVCDataPDU(5, halvane::test::fromHex(text)));
            ++messages;
        } else if (word == "ack") {
            uint32_t frameId = 0, total = 0;
            lines >> frameId >> total;
            lastTotal = total;
            SCOPED_TRACE("frame " + std::to_string(frameId));
            ASSERT_FALSE(answers.empty()) << "no acknowledgement";
            const Bytes ack = answers.front();
            answers.erase(answers.begin());
            // drdynvc DATA to channel 5, then the FrameAcknowledge PDU.
            ASSERT_EQ(ack.size(), 2u + 20u);
            EXPECT_EQ(Bytes(ack.begin(), ack.begin() + 10), (Bytes{0x30, 5, 0x0D, 0, 0, 0, 20, 0, 0, 0}));
            EXPECT_EQ(Bytes(ack.begin() + 10, ack.begin() + 14), Bytes(4, 0)) << "queueDepth";
            EXPECT_EQ(ack[14] | ack[15] << 8 | ack[16] << 16 | uint32_t(ack[17]) << 24, frameId);
            EXPECT_EQ(ack[18] | ack[19] << 8 | ack[20] << 16 | uint32_t(ack[21]) << 24, total);
        } else if (word == "desktop") {
            int w = 0, h = 0, boxes = 0;
            lines >> w >> h >> boxes;
            SCOPED_TRACE("message " + std::to_string(messages));
            for (int i = 0; i < boxes; ++i) {
                int l = 0, t = 0, r = 0, b = 0;
                lines >> l >> t >> r >> b;
                EXPECT_TRUE(paintedCovers(l, t, r, b)) << "(" << l << ", " << t << ")-(" << r << ", " << b << ")";
            }
            lines >> text;
            EXPECT_TRUE(answers.empty()) << answers.size() << " answers not expected";
            expectDesktop(w, h, halvane::test::fromHex(text));
            if (boxes == 0) EXPECT_TRUE(painted.empty()) << "nothing changed, nothing published";
        }
    }
    EXPECT_GE(messages, 10);
    EXPECT_GE(lastTotal, 10u);
    EXPECT_EQ(plugin->totalFramesDecoded(), lastTotal);
    EXPECT_EQ(resizes, 1);
}

} // namespace
