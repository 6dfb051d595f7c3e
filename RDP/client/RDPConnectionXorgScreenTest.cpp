// The RDP session logged in to a real X session (xrdp, xrdp-sesman, Xorg with xorgxrdp) with the
// entry's user name and password: the first painted frame is validated, and the framebuffer shows
// the X display's root window as xwd reads it, at each colour depth (16 bits compared in 5-6-5)
// and with bulk compression, for both of the session's pictures.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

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

    halvane::test::rdp::TrustTestCa trust;
};

TEST_F(RDPConnectionXorgScreenTest, TheFramebufferShowsTheXDisplay)
{
    struct Case {
        int depth;
        bool compression;
    } cases[] = {{32, false}, {32, true}, {24, false}, {16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, compression " << c.compression);
        halvane::test::XrdpSessionServer server;
        ASSERT_EQ(server.start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                   rdpPki("server.key") + "\nmax_bpp=32\nuse_fastpath=both\n",
                               "exec 2>> '" + server.sessionLog() + "'\n" + server.picturesScript()),
                  "");
        RDPTestSession session("rdp://127.0.0.1:" + std::to_string(server.port()), [&c](RDPSettings* entry) {
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kUser).get(), YStr("rdp.username").get());
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kPassword).get(), YStr("rdp.password").get());
            entry->setInt(c.depth, YStr("rdp.colorDepth").get());
            entry->setBool(c.compression, YStr("rdp.compression").get());
        });
        ASSERT_TRUE(session.rdp);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0", kRDPConnectionXorgScreenBound)) << session.recorder->all();
        session.connection->continueWithInit();
        ASSERT_TRUE(session.recorder->waitFor("validated", kRDPConnectionXorgScreenBound))
            << session.recorder->all() << server.daemon().readFile("xrdp.log");
        session.connection->continueWithInit();
        for (int picture = 1; picture <= 2; ++picture) {
            SCOPED_TRACE(picture);
            if (picture == 2) server.showSecondPicture();
            ASSERT_TRUE(server.daemon().waitForText("session.log", "shown " + std::to_string(picture),
                                                    kRDPConnectionXorgScreenBound))
                << server.daemon().readFile("session.log");
            const halvane::test::RGBImage truth = server.screenshot();
            ASSERT_FALSE(truth.empty());
            long differ = 0;
            EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(session, truth, kRDPConnectionXorgScreenBound, &differ))
                << differ << " pixels differ";
        }
        EXPECT_EQ(session.recorder->countOf("error"), 0u) << session.recorder->all();
    }
}

} // namespace
