#pragma once
// Test support: a connection's settings aimed at the test's own RD gateway
// (Tests/RDGateway/rdg_gateway.py, NTLM through gss-ntlmssp, the test CA's server certificate),
// started per test on a free loopback port, and the facts it checked.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/update/RdpUpdate.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace halvane::test::rdg {

// The whole login window takes seconds alone and much longer on a machine busy with parallel
// builds; the wait ends as soon as it is covered.
inline constexpr int kGatewayDesktopSeconds = 90;

// The pixels of xrdp's 1024 x 768 desktop that bitmap updates drew.
class DesktopCoverage {
public:
    explicit DesktopCoverage(rdpCore* core) : core_(core), covered_(size_t(1024) * 768)
    {
        core->update->onBitmapUpdate.add([this](const rdpBitmapUpdate& u) {
            ++bitmaps;
            for (uint32_t i = 0; i < u.numberRectangles; ++i) {
                const rdpBitmapData& r = u.rectangles[i];
                for (uint32_t y = r.destTop; y <= r.destBottom && y < 768; ++y)
                    for (uint32_t x = r.destLeft; x <= r.destRight && x < 1024; ++x)
                        covered_[y * 1024 + x] = 1;
            }
        });
    }
    bool complete() const { return std::count(covered_.begin(), covered_.end(), 1) == long(covered_.size()); }
    // Pumps the connection until every pixel was drawn; false when it failed or the time passed.
    bool waitUntilComplete()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGatewayDesktopSeconds);
        while (!complete() && std::chrono::steady_clock::now() < deadline) {
            bool arrived = false;
            if (rdp_instance_check_fds(core_, &arrived) < 0) return false;
            if (!arrived) rdp_transport_wait(core_->transport, 1.0);
        }
        return complete();
    }
    int bitmaps = 0;

private:
    rdpCore* core_;
    std::vector<uint8_t> covered_;
};

class GatewayPeerTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("openssl");
        HALVANE_REQUIRE(ntlm_test::peerAvailable(), "gss-ntlmssp or python3-gssapi missing");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
        aimAt(3389);
        settings->ignoreCert = false;
        settings->tsgEnabled = true;
        settings->tsgRdgTransport = true;
        replaceSetting(&settings->tsgHost, "127.0.0.1");
        replaceSetting(&settings->tsgUsername, "gwuser");
        replaceSetting(&settings->tsgPassword, "Gw-Secret-1");
        replaceSetting(&settings->tsgDomain, "HALVANE");
    }
    void TearDown() override
    {
        gateway = nullptr;
        RdpConnectionTest::TearDown();
    }

    static void replaceSetting(char** field, const char* value)
    {
        std::free(*field);
        *field = strdup(value);
    }

    // The gateway with these arguments added; the settings then point at its port.
    void startGateway(const std::vector<std::string>& extra = {})
    {
        using halvane::test::rdp::rdpPki;
        gateway = std::make_unique<halvane::test::TestDaemon>("rdg-gateway");
        gateway->writeFile("users", "HALVANE:gwuser:Gw-Secret-1\n");
        const int port = halvane::test::freeLoopbackPort();
        std::vector<std::string> argv{"/usr/bin/python3",
                                      halvane::test::sourcePath("Tests/RDGateway/rdg_gateway.py").string(),
                                      "--port",
                                      std::to_string(port),
                                      "--cert",
                                      rdpPki("server.pem"),
                                      "--key",
                                      rdpPki("server.key"),
                                      "--users",
                                      gateway->path("users")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_EQ(gateway->start(argv, port), "");
        settings->tsgPort = uint32_t(port);
    }

    std::string checks() const { return gateway ? gateway->readFile("checks.log") : ""; }

    // xrdp with TLS and plain bitmaps, the connection aimed at it with TLS only, 32 bits a pixel
    // and no drawing orders; "" once it runs.
    std::string startXrdp(halvane::test::XrdpServer& xrdp)
    {
        using halvane::test::rdp::rdpPki;
        const std::string started =
            xrdp.start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                       "\nsecurity_layer=tls\nbitmap_compression=false\nbitmap_cache=false\nmax_bpp=32\n"
                       "use_fastpath=both\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\n"
                       "ip=127.0.0.1\nport=-1");
        if (!started.empty()) return started;
        aimAt(xrdp.port());
        settings->negotiateSecurity = true;
        settings->allowRdpSecurity = false;
        settings->allowTlsSecurity = true;
        settings->allowNlaSecurity = false;
        std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        settings->colorDepth = 32;
        return "";
    }

    halvane::test::rdp::TrustTestCa trust;
    std::unique_ptr<halvane::test::TestDaemon> gateway;
};

} // namespace halvane::test::rdg
