// The RDP session logged in to a real X session (xrdp, xrdp-sesman, Xorg with xorgxrdp) with the
// entry's user name and password: the first painted frame is validated, and the framebuffer shows
// the X display's root window as xwd reads it, at each colour depth (8, 15 and 16 bits compared
// in 5-6-5) and with bulk compression, for both of the session's pictures; through RemoteFX
// (lossy) it comes close to it. A custom desktop size of the entry is the X display's size. The X
// session's own end is a plain end of the RDP session.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/codec/Rfx.h"
#include "RDP/gdi/RdpGdi.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

constexpr double kRDPConnectionXorgScreenBound = 60.0;

class RDPConnectionXorgScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }
    // A fresh X session server showing the pictures, and a session logged in to it with the entry
    // adjusted, through its first frame.
    void logIn(const std::function<void(RDPSettings*)>& adjust)
    {
        session.reset();
        server = std::make_unique<halvane::test::XrdpSessionServer>();
        ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                    rdpPki("server.key") + "\nmax_bpp=32\nuse_fastpath=both\n",
                                "exec 2>> '" + server->sessionLog() + "'\n" + server->picturesScript()),
                  "");
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(server->port()),
                                                   [&adjust](RDPSettings* entry) {
                                                       entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kUser).get(),
                                                                             YStr("rdp.username").get());
                                                       entry->setValueForKey(
                                                           YStr(halvane::test::XrdpSessionServer::kPassword).get(),
                                                           YStr("rdp.password").get());
                                                       adjust(entry);
                                                   });
        ASSERT_TRUE(session->rdp);
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0", kRDPConnectionXorgScreenBound)) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated", kRDPConnectionXorgScreenBound))
            << session->recorder->all() << server->daemon().readFile("xrdp.log");
        session->connection->continueWithInit();
    }
    // The root window as xwd reads it once the start script has shown the picture.
    halvane::test::RGBImage shown(int picture)
    {
        if (picture == 2) server->showSecondPicture();
        EXPECT_TRUE(server->daemon().waitForText("session.log", "shown " + std::to_string(picture),
                                                 kRDPConnectionXorgScreenBound))
            << server->report();
        return server->screenshot();
    }

    halvane::test::rdp::TrustTestCa trust;
    std::unique_ptr<halvane::test::XrdpSessionServer> server;
    std::unique_ptr<RDPTestSession> session;
};

TEST_F(RDPConnectionXorgScreenTest, TheFramebufferShowsTheXDisplay)
{
    struct Case {
        int depth;
        bool compression;
    } cases[] = {{8, true}, {8, false}, {32, false}, {32, true}, {24, false}, {16, true}, {15, true}, {15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, compression " << c.compression);
        ASSERT_NO_FATAL_FAILURE(logIn([&c](RDPSettings* entry) {
            entry->setInt(c.depth, YStr("rdp.colorDepth").get());
            entry->setBool(c.compression, YStr("rdp.compression").get());
        }));
        // xrdp takes the depth asked for (at 8 bits with a palette of its own).
        EXPECT_EQ(session->rdp->gdi()->sessionBpp, c.depth);
        for (int picture = 1; picture <= 2; ++picture) {
            SCOPED_TRACE(picture);
            const halvane::test::RGBImage truth = shown(picture);
            ASSERT_FALSE(truth.empty());
            long differ = 0;
            EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(*session, truth, kRDPConnectionXorgScreenBound, &differ,
                                                               c.depth))
                << differ << " pixels differ";
        }
        EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    }
}

// xrdp encodes RemoteFX only for a client on a LAN connection.
TEST_F(RDPConnectionXorgScreenTest, ThroughRemoteFXTheFramebufferComesWithin35dBOfTheXDisplay)
{
    ASSERT_NO_FATAL_FAILURE(logIn([](RDPSettings* entry) {
        entry->setBool(true, YStr("rdp.enableRemoteFX").get());
        entry->setValueForKey(YStr("rdp.performanceProfileLAN").get(), YStr("rdp.performanceProfile").get());
    }));
    for (int picture = 1; picture <= 2; ++picture) {
        SCOPED_TRACE(picture);
        const halvane::test::RGBImage truth = shown(picture);
        ASSERT_FALSE(truth.empty());
        double psnr = -1;
        EXPECT_TRUE(halvane::test::rdp::becomesTrue(kRDPConnectionXorgScreenBound, [&] {
            return (psnr = halvane::test::rdp::framebufferPSNR(*session, truth)) >= 35.0;
        })) << "PSNR " << psnr << " dB";
    }
    // The picture came as RemoteFX messages, not as plain bitmaps.
    std::lock_guard<YMutexInline> lock(session->connection->sessionMutex());
    YSmartPtr<rdpGdi> gdi = session->rdp->gdi();
    ASSERT_TRUE(gdi && gdi->remoteFxDecoder);
    EXPECT_EQ(gdi->remoteFxDecoder->decodedHeaderBlocks, uint32_t(RFX_DECODED_HEADERS));
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
}

TEST_F(RDPConnectionXorgScreenTest, ACustomSizeEntryGivesAnXDisplayOfThatSize)
{
    ASSERT_NO_FATAL_FAILURE(logIn([](RDPSettings* entry) {
        entry->setValueForKey(YStr("rdp.desktopSizeProfileCustom").get(), YStr("rdp.desktopSizeProfile").get());
        entry->setInt(1280, YStr("rdp.desktopWidth").get());
        entry->setInt(800, YStr("rdp.desktopHeight").get());
    }));
    const halvane::test::RGBImage truth = shown(1);
    const std::string dimensions = server->onDisplay("xdpyinfo | grep dimensions:");
    EXPECT_NE(dimensions.find(" 1280x800 pixels"), std::string::npos) << dimensions;
    ASSERT_EQ(truth.width, 1280);
    ASSERT_EQ(truth.height, 800);
    long differ = 0;
    EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(*session, truth, kRDPConnectionXorgScreenBound, &differ))
        << differ << " pixels differ";
}

// The user's X session ending (its start script returns, well after the log-on) ends the RDP
// session as a plain end: no refused log-on is made of xrdp's silent goodbye.
TEST_F(RDPConnectionXorgScreenTest, TheSessionsOwnEndIsNoRefusedLogon)
{
    server = std::make_unique<halvane::test::XrdpSessionServer>();
    ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                rdpPki("server.key") + "\nmax_bpp=32\n",
                            "sleep 22\n"),
              "");
    session = std::make_unique<RDPTestSession>(
        "rdp://127.0.0.1:" + std::to_string(server->port()), [](RDPSettings* entry) {
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kUser).get(), YStr("rdp.username").get());
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kPassword).get(), YStr("rdp.password").get());
        });
    ASSERT_EQ(session->connection->start(), 0);
    ASSERT_TRUE(session->recorder->waitFor("auth 0", kRDPConnectionXorgScreenBound)) << session->recorder->all();
    session->connection->continueWithInit();
    ASSERT_TRUE(session->recorder->waitFor("validated", kRDPConnectionXorgScreenBound)) << session->recorder->all();
    session->connection->continueWithInit();
    ASSERT_TRUE(session->recorder->waitFor("error 0", 2 * kRDPConnectionXorgScreenBound)) << session->recorder->all();
    YSmartPtr<YString> text = session->connection->errorMessage();
    EXPECT_FALSE(text && text->length()) << text->UTF8String();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
}

} // namespace
