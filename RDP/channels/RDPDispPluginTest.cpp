// The display control plugin over a drdynvc channel: the server's capabilities, monitor layouts
// within the server's count and the protocol's sizes, short and unknown PDUs, and its class
// factory entry.

#include "RDP/channels/RDPDispChannelCallback.h"
#include "RDP/channels/RDPDispListenerCallback.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPDynVCTestSupport.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::Bytes;
using halvane::test::rdp::RDPDynVCTest;
using halvane::test::rdp::rdpDynVCDataPDU;

// Lays the values out lowest byte first, the order in which the plugin reads and writes them, so
// 656 becomes 90 02 00 00.
Bytes rdpDispTestLE32(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

// Reads four bytes from at without a bounds check, so the tests assert the PDU's size before they
// call it.
uint32_t rdpDispTestRead32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Counts how often the capabilities callback fires; it is a YObject so that it can be registered
// as the callback's target.
class RDPDispTestCounter : public YObject {
public:
    YClassName className() const override { return "RDPDispTestCounter"; }
    void fired() { ++count; }
    int count = 0;
};

class RDPDispPluginTest : public RDPDynVCTest {
protected:
    void SetUp() override
    {
        RDPDynVCTest::SetUp();
        disp = YMake<RDPDispPlugin>();
        counter = YMake<RDPDispTestCounter>();
        // Registered before the channel opens, so no capabilities can arrive uncounted.
        disp->onCapabilities.addSynchronous(counter.get(), &RDPDispTestCounter::fired);
        connect({YSmartPtr<HVWTSPlugin>(disp.get())});
        openChannel(RDPDispPlugin::kChannelName);
    }
    // The layout PDU the plugin wrote (it fits one DATA PDU here).
    Bytes sentLayout()
    {
        // Exactly one PDU is expected even when a test sends several layouts in a loop, so this
        // relies on sent() returning just what was written since the previous call.
        const std::vector<Bytes> pdus = sent();
        EXPECT_EQ(pdus.size(), 1u);
        if (pdus.empty()) return {};
        EXPECT_EQ(pdus[0][0], 0x30);
        // Skips the two bytes of the dynamic channel header, the command byte 0x30 and the
        // one-byte channel id, which leaves the layout PDU itself.
        return Bytes(pdus[0].begin() + 2, pdus[0].end());
    }
    static DISPLAY_CONTROL_MONITOR_LAYOUT monitor(uint32_t width, uint32_t height)
    {
        // A primary monitor at the origin whose physical size repeats its pixel size, with
        // orientation 0 and both scale factors 100.
        return {kDisplayControlMonitorPrimary, 0, 0, width, height, width, height, 0, 100, 100};
    }
    YSmartPtr<RDPDispPlugin> disp;
    YSmartPtr<RDPDispTestCounter> counter;
};

TEST_F(RDPDispPluginTest, BeforeCapabilitiesSixteenMonitorsGo)
{
    // Four more than the 16 the plugin assumes until the server sends its own limit, so the last
    // four must be dropped: 16 + 40 * 16 = 656 bytes.
    std::vector<DISPLAY_CONTROL_MONITOR_LAYOUT> monitors(20, monitor(1024, 768));
    EXPECT_EQ(disp->sendMonitorLayout(20, monitors.data()), 0);
    const Bytes pdu = sentLayout();
    ASSERT_EQ(pdu.size(), 656u);
    // The header carries the type, the whole length, the bytes per monitor and the count after the
    // cut, not the 20 asked for.
    EXPECT_EQ(Bytes(pdu.begin(), pdu.begin() + 16), rdpDispTestLE32({2, 656, 40, 16}));
    EXPECT_EQ(Bytes(pdu.begin() + 16, pdu.begin() + 56),
              rdpDispTestLE32({1, 0, 0, 1024, 768, 1024, 768, 0, 100, 100}));
}

TEST_F(RDPDispPluginTest, SizesAreBroughtWithinTheProtocolsAndWrittenBack)
{
    struct Case {
        uint32_t width, height, sentWidth, sentHeight;
    };
    // An odd width, both sides too small, both too large, an odd width just above the minimum with
    // a height one above the maximum, and a size that passes unchanged. 201 first loses its lowest
    // bit and is then exactly 200.
    const Case cases[] = {
        {1023, 768, 1022, 768}, {100, 150, 200, 200}, {9000, 9000, 8192, 8192}, {201, 8193, 200, 8192},
        {1280, 800, 1280, 800},
    };
    for (const Case& c : cases) {
        DISPLAY_CONTROL_MONITOR_LAYOUT m = monitor(c.width, c.height);
        ASSERT_EQ(disp->sendMonitorLayout(1, &m), 0);
        const Bytes pdu = sentLayout();
        ASSERT_EQ(pdu.size(), 56u);
        // Width is the fourth value of a monitor record and Height the fifth, so they lie 12 and
        // 16 bytes after the 16-byte header.
        EXPECT_EQ(rdpDispTestRead32(pdu, 16 + 12), c.sentWidth) << c.width;
        EXPECT_EQ(rdpDispTestRead32(pdu, 16 + 16), c.sentHeight) << c.height;
        // The caller's record must hold the same sizes as the PDU.
        EXPECT_EQ(m.Width, c.sentWidth);
        EXPECT_EQ(m.Height, c.sentHeight);
    }
}

TEST_F(RDPDispPluginTest, CapabilitiesSetTheLimitsAndFireTheList)
{
    // Type 5, length 20, then the three limits: one monitor and the factors 3840 and 2160.
    feed(rdpDynVCDataPDU(5, rdpDispTestLE32({5, 20, 1, 3840, 2160})));
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(disp->maxNumMonitors(), 1u);
    EXPECT_EQ(disp->maxMonitorAreaFactorA(), 3840u);
    EXPECT_EQ(disp->maxMonitorAreaFactorB(), 2160u);
    // Two monitors against a limit of one: just the first may go, which gives 16 + 40 = 56 bytes,
    // and its width of 1024 shows which one it was.
    DISPLAY_CONTROL_MONITOR_LAYOUT two[2] = {monitor(1024, 768), monitor(800, 600)};
    EXPECT_EQ(disp->sendMonitorLayout(2, two), 0);
    const Bytes pdu = sentLayout();
    ASSERT_EQ(pdu.size(), 56u);
    EXPECT_EQ(rdpDispTestRead32(pdu, 12), 1u);
    EXPECT_EQ(rdpDispTestRead32(pdu, 16 + 12), 1024u);
}

TEST_F(RDPDispPluginTest, ShortAndUnknownPDUsChangeNothing)
{
    LogCapture logs;
    struct Case {
        Bytes pdu;
        uint32_t status;
    };
    // Each case stops at a different point. Seven bytes are too few for type and length, the next
    // two have the header but 8 and 11 of the 12 body bytes, and the last is exactly 8 bytes long,
    // so it gets as far as the type check.
    const Case cases[] = {
        {Bytes(7, 5), 13},
        {rdpDispTestLE32({5, 19, 1, 2}), 13},            // capabilities with 8 bytes of body
        {[] { Bytes b = rdpDispTestLE32({5, 19, 1, 2, 3}); b.pop_back(); return b; }(), 13},
        {rdpDispTestLE32({9, 8}), 0},                     // unknown type: logged, ignored
    };
    HVWTSVirtualChannelCallback* callback = nullptr;
    {
        // The plugin's channel callback, as the manager holds it.
        HVWTSVirtualChannel* open = plugin->dynVC()->manager()->FindChannelById(5);
        ASSERT_NE(open, nullptr);
        callback = static_cast<RDPDVCManChannel*>(open)->callback();
    }
    // Called directly rather than through feed, so that the status returned for each PDU can be
    // compared.
    for (const Case& c : cases) {
        EXPECT_EQ(callback->OnDataReceived(uint32_t(c.pdu.size()), c.pdu.data()), c.status) << c.pdu.size();
    }
    EXPECT_TRUE(logs.contains("RDPDisp", kYLogLevelDebug, "not enought remaining data"));
    EXPECT_TRUE(logs.contains("RDPDisp", kYLogLevelDebug, "Type 9 not recognized!"));
    // Neither the callback nor the limits may be touched by a refused PDU, so the starting values
    // 16 and 8192 still hold.
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(disp->maxNumMonitors(), 16u);
    EXPECT_EQ(disp->maxMonitorAreaFactorA(), 8192u);
}

TEST_F(RDPDispPluginTest, AClosedChannelTakesNoLayout)
{
    // The server's close for channel 5: command byte 0x40, then the channel id. It clears the
    // callback's channel, so the send below fails before anything is written.
    feed({0x40, 5});
    DISPLAY_CONTROL_MONITOR_LAYOUT m = monitor(1024, 768);
    EXPECT_EQ(disp->sendMonitorLayout(1, &m), -1);
    EXPECT_TRUE(sent().empty());
    // A new channel replaces it.
    openChannel(RDPDispPlugin::kChannelName, 6);
    // The listener made a fresh callback for channel 6, so the same plugin can send again without
    // a new Initialize.
    EXPECT_EQ(disp->sendMonitorLayout(1, &m), 0);
    EXPECT_EQ(sent().size(), 1u);
}

// The session's side of the channel against a server made of PDUs that a Python encoder writes
// from the protocols' descriptions, and whose decoder reads what the client wrote back.
class RDPDispPluginPeerTest : public RDPDynVCTest {
protected:
    // No channel is opened here, unlike in the fixture above; the create line in the peer's script
    // does that.
    void SetUp() override
    {
        RDPDynVCTest::SetUp();
        disp = YMake<RDPDispPlugin>();
        connect({YSmartPtr<HVWTSPlugin>(disp.get())});
    }
    // Runs the Python peer in the given mode with the lines as its input and returns what it
    // prints.
    static std::string peer(const std::string& mode, const std::string& lines)
    {
        const std::string script =
            "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPPeer/drdynvc_pdus.py").string() + " " + mode;
        return halvane::test::runOnBytes(script, Bytes(lines.begin(), lines.end()));
    }
    // Feeds the server PDUs the peer writes for the lines; the client's answers as hex lines.
    std::string serve(const std::string& lines)
    {
        // The peer writes one PDU per word in hex; they are fed in order, and the answers to each
        // are collected before the next goes in.
        std::istringstream pdus(peer("server", lines));
        std::string hexPDU, answers;
        while (pdus >> hexPDU)
            for (const Bytes& answer : feed(halvane::test::fromHex(hexPDU)))
                answers += halvane::test::hex(answer.data(), answer.size()) + "\n";
        return answers;
    }
    static std::string hexLines(const std::vector<Bytes>& pdus)
    {
        std::string out;
        for (const Bytes& pdu : pdus) out += halvane::test::hex(pdu.data(), pdu.size()) + "\n";
        return out;
    }
    YSmartPtr<RDPDispPlugin> disp;
};

TEST_F(RDPDispPluginPeerTest, TheServersCapabilitiesLimitTheLayoutItReads)
{
    // Opens channel 7 and limits it to two monitors. The client's answers are kept, because the
    // decoder later reads the whole exchange from its first PDU.
    std::string client = serve(std::string("caps 3\ncreate 7 ") + RDPDispPlugin::kChannelName + "\ndisp-caps 7 2 2560 1600\n");
    EXPECT_EQ(disp->maxNumMonitors(), 2u);
    EXPECT_EQ(disp->maxMonitorAreaFactorA(), 2560u);
    EXPECT_EQ(disp->maxMonitorAreaFactorB(), 1600u);
    // The third monitor is over the limit and must not appear in the decoded text. The second has
    // an odd width, so 1023 is read back as 1022.
    DISPLAY_CONTROL_MONITOR_LAYOUT three[3] = {
        {kDisplayControlMonitorPrimary, 0, 0, 1280, 800, 300, 190, 0, 125, 140},
        {0, 1280, 0, 1023, 768, 0, 0, 90, 100, 100},
        {0, -800, 0, 800, 600, 0, 0, 0, 100, 100},
    };
    ASSERT_EQ(disp->sendMonitorLayout(3, three), 0);
    client += hexLines(sent());
    // Two monitors make 16 + 40 * 2 = 96 bytes, the size in both the data and the message line.
    EXPECT_EQ(peer("client", client), "caps-response 3\n"
                                      "create-response 7 0\n"
                                      "data 7 96\n"
                                      "message 7 96\n"
                                      "layout 2\n"
                                      "monitor 1 0 0 1280 800 300 190 0 125 140\n"
                                      "monitor 0 1280 0 1022 768 0 0 90 100 100\n");

    // Once the server closes the channel, a layout has nowhere to go.
    EXPECT_EQ(serve("close 7\n"), "");
    EXPECT_EQ(disp->sendMonitorLayout(1, three), -1);
    EXPECT_TRUE(sent().empty());
}

TEST(RDPDispPluginFactoryTest, TheClassFactoryFindsThePluginAmongDynamicChannelPlugins)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    bool found = false;
    // The count and createInstance get the same flag and interface name, so that the index runs
    // over the same set of implementations.
    for (int64_t i = 0; i < factory->implementationCount(true, HVWTSPlugin::kClassName); ++i) {
        YSmartPtr<YObject> plugin = factory->createInstance(true, HVWTSPlugin::kClassName, i);
        found = found || (plugin && plugin->className() == RDPDispPlugin::kClassName);
    }
    EXPECT_TRUE(found);
}

} // namespace
