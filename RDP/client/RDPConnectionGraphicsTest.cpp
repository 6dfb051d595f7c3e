// The graphics pipeline plugin the session registers: its switches, and the capability
// advertisement they make, with H.264 on, and off for init flag 0x10000 or "rdp.disableEGFXH264";
// and a session against xrdp (which offers no graphics pipeline) with it enabled: registered before
// connecting, drawing into the session's GDI once connected, the desktop painted as before.

#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPduWriter.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/portability/wStream.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

namespace {

// Either switch alone must turn H.264 off. The settings are checked first and then the size of the
// advertisement written from them, so a setting that never reaches the wire shows up too.
TEST(RDPConnectionGraphicsTest, H264IsOfferedUnlessTheEntryOrTheInitFlagsSayNo)
{
    const struct {
        bool disableH264;
        uint32_t flags;
        // Bytes of the whole advertisement: 70 with H.264 and 34 without, so the capabilities tied
        // to it account for 36.
        size_t advertised;
    } cases[] = {{false, 0x7, 70}, {true, 0x7, 34}, {false, 0x7 | 0x10000, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.disableH264) + " " + std::to_string(c.flags));
        halvane::test::rdp::RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* entry) {
            entry->setBool(true, YStr("rdp.enableEGFX").get());
            // Left unset in the other cases, so they test what an entry without the key gives
            // rather than an explicit false.
            if (c.disableH264) entry->setBool(true, YStr("rdp.disableEGFXH264").get());
        });
        YSmartPtr<RDPGFXPlugin> plugin = RDPConnection::graphicsPipelinePlugin(session.entry, c.flags);
        ASSERT_TRUE(plugin);
        const RDPGFXSettings& s = plugin->settings();
        EXPECT_EQ(s.thinClient, 0);
        EXPECT_EQ(s.smallCache, 0);
        // The expected switches follow from the row's size: 70 means that H.264 and the two
        // version switches are on, 34 that all three are off.
        const uint8_t h264 = c.advertised == 70 ? 1 : 0;
        EXPECT_EQ(s.h264Allowed, h264);
        EXPECT_EQ(s.version10, h264);
        EXPECT_EQ(s.version103, h264);
        wStream out;
        ASSERT_TRUE(RDPGFXPduWriter::capsAdvertise(s, &out));
        EXPECT_EQ(out.used, c.advertised);
    }
}

TEST(RDPConnectionGraphicsTest, AnEnabledPipelineDrawsIntoTheSessionsScreenAndXrdpStillPaints)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("openssl");
    using halvane::test::rdp::rdpPki;
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    halvane::test::XrdpServer xrdp;
    ASSERT_EQ(xrdp.start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                         "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\n"
                         "username=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
              "");
    halvane::test::rdp::RDPTestSession session("rdp://127.0.0.1:" + std::to_string(xrdp.port()), [](RDPSettings* entry) {
        entry->setBool(true, YStr("rdp.enableEGFX").get());
    });
    ASSERT_EQ(session.connection->start(), 0);
    // No test CA is trusted in this test, so the session stops at an unknown certificate.
    // Authentication is reported only after acceptCertificate lets it go on.
    ASSERT_TRUE(session.recorder->waitFor("certificate 127.0.0.1 new")) << session.recorder->all();
    session.rdp->acceptCertificate();
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();

    // Both are read after "validated", once the session has had its chance to connect the plugin
    // to its drawing context.
    YSmartPtr<RDPGFXPlugin> plugin = session.rdp->graphicsPipeline();
    YSmartPtr<RDPGFXClientContext> context = session.rdp->graphicsPipelineContext();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(context);
    // The plugin keeps the context as its interface type. The cast converts the concrete pointer
    // to that same base, so the two addresses can be compared.
    EXPECT_EQ(plugin->clientContext(), static_cast<MRDPGFXClientContext*>(context.get()));
    EXPECT_EQ(plugin->settings().h264Allowed, 1);
    // The desktop must be painted in full even though xrdp sends nothing through the pipeline.
    EXPECT_TRUE(session.rdp->framebuffer()->isComplete());
    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_TRUE(info);
    // The codec entry is absent, not empty, as long as no surface command has named one.
    EXPECT_FALSE(info->objectForKey(YStr("kRemoteConnectionRDPEGFXCodec").get())) << "no surface command came";
}

} // namespace
