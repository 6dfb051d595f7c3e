#pragma once
// Test support: a connection of the test's core to the Python peer of standard RDP security and
// licensing (Tests/RDPPeer/rdp_security_peer.py), whose key the peer's proprietary certificate
// carries, and a blocking read of the peer's next PDU.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpMcs.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace halvane::test::rdp {

inline constexpr double kPeerTimeout = 30.0;
inline const char* const kPeerServerRandom = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";

class RdpSecurityPeerTest : public RdpConnectionTest {
protected:
    // Starts the peer in the mode and connects the core's transport to it; the server random and
    // the peer's certificate are in the settings then.
    void connectToPeer(const std::string& mode, const std::string& extra = "")
    {
        const int port = freeLoopbackPort();
        peer = std::make_unique<TestDaemon>("rdp-security-peer");
        std::vector<std::string> argv = {"python3", sourcePath("Tests/RDPPeer/rdp_security_peer.py").string(),
                                         std::to_string(port), mode, kPeerServerRandom};
        if (!extra.empty()) argv.push_back(extra);
        ASSERT_EQ(peer->start(argv, port), "");
        certificate = peer->readFile("certificate.bin");
        ASSERT_FALSE(certificate.empty());
        std::free(settings->serverCertificateBytes);
        settings->serverCertificateBytes = static_cast<uint8_t*>(std::malloc(certificate.size()));
        std::memcpy(settings->serverCertificateBytes, certificate.data(), certificate.size());
        settings->serverCertificateSize = uint32_t(certificate.size());
        certificate_destroy(settings->serverCertificateInfo);
        settings->serverCertificateInfo = certificate_create();
        ASSERT_TRUE(certificate_parse_server_certificate(settings->serverCertificateInfo,
                                                         settings->serverCertificateBytes,
                                                         settings->serverCertificateSize));
        const std::vector<uint8_t> random = fromHex(kPeerServerRandom);
        std::free(settings->serverRandomBytes);
        settings->serverRandomBytes = static_cast<uint8_t*>(std::malloc(32));
        std::memcpy(settings->serverRandomBytes, random.data(), 32);
        settings->serverRandomSize = 32;
        aimAt(port);
        YSmartPtr<YHostEndpoint> endpoint =
            YHostEndpoint::endpointWithHost(YString::stringWithUTF8String("127.0.0.1").get(), port);
        ASSERT_GE(rdp_transport_open(core->transport, endpoint.get(), nullptr, false, kPeerTimeout), 0);
        core->transport->waitTimeout = kPeerTimeout;
        core->mcs->userId = 1007;
    }

    // The peer's next whole PDU, or null.
    wStream* readPdu() { return readWholePdu(core->transport); }

    // What the peer wrote to results.txt once it wrote "done".
    std::string peerResults()
    {
        EXPECT_TRUE(peer->waitForText("results.txt", "done\n", kPeerTimeout)) << peer->readFile("results.txt")
                                                                               << peer->output();
        return peer->readFile("results.txt");
    }

    std::unique_ptr<TestDaemon> peer;
    std::string certificate;
};

} // namespace halvane::test::rdp
