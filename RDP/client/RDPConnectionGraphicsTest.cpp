// The graphics pipeline plugin the session registers: its switches, and the capability
// advertisement they make, with H.264 on, and off for init flag 0x10000 or "rdp.disableEGFXH264".

#include "RDP/channels/RDPGFXPduWriter.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

TEST(RDPConnectionGraphicsTest, H264IsOfferedUnlessTheEntryOrTheInitFlagsSayNo)
{
    const struct {
        bool disableH264;
        uint32_t flags;
        size_t advertised;
    } cases[] = {{false, 0x7, 70}, {true, 0x7, 34}, {false, 0x7 | 0x10000, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.disableH264) + " " + std::to_string(c.flags));
        halvane::test::rdp::RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* entry) {
            entry->setBool(true, YStr("rdp.enableEGFX").get());
            if (c.disableH264) entry->setBool(true, YStr("rdp.disableEGFXH264").get());
        });
        YSmartPtr<RDPGFXPlugin> plugin = RDPConnection::graphicsPipelinePlugin(session.entry, c.flags);
        ASSERT_TRUE(plugin);
        const RDPGFXSettings& s = plugin->settings();
        EXPECT_EQ(s.thinClient, 0);
        EXPECT_EQ(s.smallCache, 0);
        const uint8_t h264 = c.advertised == 70 ? 1 : 0;
        EXPECT_EQ(s.h264Allowed, h264);
        EXPECT_EQ(s.version10, h264);
        EXPECT_EQ(s.version103, h264);
        wStream out;
        ASSERT_TRUE(RDPGFXPduWriter::capsAdvertise(s, &out));
        EXPECT_EQ(out.used, c.advertised);
    }
}

} // namespace
