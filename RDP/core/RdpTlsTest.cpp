// The TLS layer against xrdp (its own xrdp.ini with a certificate of the test CA or a
// self-signed one, minted with the openssl tool): the negotiated protocol for each of xrdp's
// security layers through the fall-backs; trust by the system-trust stand-in pointed at the test
// CA (also through an intermediate the server sends), by asking the session once (a chain for
// another host or with a wrong intermediate too), by a refusal (the TLS failure code), and by
// ignoreCert; and the channel bindings against the openssl tool's own fingerprints, SHA-256 and
// SHA-384.

#include "RDP/core/RdpTls.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpServer.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using halvane::test::XrdpServer;
using halvane::test::rdp::rdpPki;
using halvane::test::rdp::rdpPkiFolder;

constexpr double kTimeout = 10.0;

// "AB:CD:..." of `openssl x509 -fingerprint` as lower-case hex without colons.
std::string opensslFingerprint(const std::string& pem, const char* digest)
{
    const std::string line = halvane::test::tls::shell("openssl x509 -noout -fingerprint -" +
                                                       std::string(digest) + " -in '" + pem + "'");
    std::string hex;
    for (size_t i = line.find('=') + 1; i < line.size(); ++i)
        if (std::isxdigit(static_cast<unsigned char>(line[i]))) hex += char(std::tolower(line[i]));
    return hex;
}

std::string hex(const uint8_t* bytes, uint32_t length)
{
    return halvane::test::rdp::hexOfBytes(bytes, length);
}

class RdpTlsXrdpTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
    }
    void TearDown() override
    {
        nego = nullptr;
        RdpConnectionTest::TearDown();
    }

    void startXrdp(const std::string& layer, const std::string& certificate = "server.pem")
    {
        xrdp = std::make_unique<XrdpServer>();
        ASSERT_EQ(xrdp->start("security_layer=" + layer + "\ncertificate=" + rdpPki(certificate) +
                              "\nkey_file=" + rdpPki("server.key")),
                  "");
        aimAt(xrdp->port());
    }

    // A negotiation offering NLA, TLS and standard security, as the session configures it.
    YResult negotiate()
    {
        nego = rdp_nego_create(core->transport);
        YSmartPtr<YString> host = YString::stringWithUTF8String("127.0.0.1");
        rdp_nego_set_target(nego.get(), YHostEndpoint::endpointWithHost(host.get(), xrdp->port()).get(),
                            nullptr);
        rdp_nego_set_negotiation_enabled(nego.get(), true);
        rdp_nego_enable_rdp(nego.get(), true);
        rdp_nego_enable_tls(nego.get(), true);
        rdp_nego_enable_nla(nego.get(), true);
        return rdp_nego_connect(nego.get(), kTimeout);
    }

    std::unique_ptr<XrdpServer> xrdp;
    YSmartPtr<rdpNego> nego;
};

TEST_F(RdpTlsXrdpTest, ChosenProtocolForEachSecurityLayer)
{
    settings->ignoreCert = true;
    struct Case {
        const char* layer;
        uint32_t chosen;
    } cases[] = {{"rdp", kRdpProtocolRdp}, {"tls", kRdpProtocolTls}, {"negotiate", kRdpProtocolTls}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        startXrdp(c.layer);
        ASSERT_GE(negotiate(), 0);
        EXPECT_EQ(settings->chosenProtocol, c.chosen);
        EXPECT_EQ(core->transport->layer, c.chosen == kRdpProtocolTls ? kRdpLayerTls : kRdpLayerTcp);
        rdp_nego_disconnect(nego.get());
    }
}

TEST_F(RdpTlsXrdpTest, CertificateOfTheTestCaIsTrustedWithoutAsking)
{
    startXrdp("tls");
    halvane::test::rdp::TrustTestCa trust;
    ASSERT_GE(negotiate(), 0);
    EXPECT_TRUE(ops->calls.empty());
    rdpTls* tls = core->transport->tls.get();
    ASSERT_TRUE(tls);
    ASSERT_EQ(tls->bindings.size, 85u);
    EXPECT_EQ(hex(tls->bindings.buffer + 53, 32), opensslFingerprint(rdpPki("server.pem"), "sha256"));
    ASSERT_TRUE(tls->publicKey);
    EXPECT_GT(tls->publicKey->length(), 256u) << "the PKCS #1 key of a 2048-bit modulus";
}

TEST_F(RdpTlsXrdpTest, SelfSignedCertificateAsksTheSessionOnce)
{
    struct Case {
        const char* name;
        bool ignoreCert;
        bool accepted;
        bool connects;
        std::vector<std::string> calls;
    } cases[] = {
        {"accepted", false, true, true, {"acceptServerCertificate 0"}},
        {"refused", false, false, false, {"acceptServerCertificate 0"}},
        {"ignoreCert", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startXrdp("tls", "selfsigned.pem");
        ops->calls.clear();
        ops->certificateAccepted = c.accepted;
        settings->ignoreCert = c.ignoreCert;
        core->result.connectFailureCode = 0;
        const YResult result = negotiate();
        EXPECT_EQ(result >= 0, c.connects);
        EXPECT_EQ(ops->calls, c.calls);
        EXPECT_EQ(core->result.connectFailureCode, c.connects ? 0 : kRdpConnectTlsFailed);
        if (!c.connects) EXPECT_FALSE(core->transport->tls);
        rdp_nego_disconnect(nego.get());
    }
}

// xrdp sends its certificate file's chain (leaf, then an intermediate of the test CA): the whole
// chain verifies silently; a chain for another host, or whose intermediate is not the leaf's
// issuer (same name, another key), is asked about and connects only when accepted.
TEST_F(RdpTlsXrdpTest, ChainThroughAnIntermediateIsVerifiedWhole)
{
    halvane::test::rdp::TrustTestCa trust;
    struct Case {
        const char* certificate;
        bool accepted;
        bool connects;
        std::vector<std::string> calls;
    } cases[] = {
        {"chain.pem", false, true, {}},
        {"other-host-chain.pem", true, true, {"acceptServerCertificate 0"}},
        {"other-host-chain.pem", false, false, {"acceptServerCertificate 0"}},
        {"wrong-intermediate-chain.pem", false, false, {"acceptServerCertificate 0"}},
        {"wrong-intermediate-chain.pem", true, true, {"acceptServerCertificate 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + (c.accepted ? " accepted" : " refused"));
        startXrdp("tls", c.certificate);
        ops->calls.clear();
        ops->certificateAccepted = c.accepted;
        core->result.connectFailureCode = 0;
        const YResult result = negotiate();
        EXPECT_EQ(result >= 0, c.connects);
        EXPECT_EQ(ops->calls, c.calls);
        EXPECT_EQ(core->result.connectFailureCode, c.connects ? 0 : kRdpConnectTlsFailed);
        if (c.connects) {
            // What was bound and asked about is the leaf, not the intermediate behind it.
            ASSERT_TRUE(core->transport->tls);
            ASSERT_EQ(core->transport->tls->bindings.size, 85u);
            const std::string leaf = std::string(c.certificate) == "other-host-chain.pem" ? "other-leaf.pem"
                                                                                           : "chained-leaf.pem";
            EXPECT_EQ(hex(core->transport->tls->bindings.buffer + 53, 32), opensslFingerprint(rdpPki(leaf), "sha256"));
        }
        rdp_nego_disconnect(nego.get());
    }
}

TEST(RdpTlsBindings, DigestOfTheSignatureHash)
{
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_FALSE(rdpPkiFolder().empty());
    struct Case {
        const char* file;
        const char* digest;
        uint32_t length;
    } cases[] = {{"server.pem", "sha256", 32}, {"sha384.pem", "sha384", 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FILE* file = std::fopen(rdpPki(c.file).c_str(), "r");
        ASSERT_TRUE(file);
        X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
        std::fclose(file);
        ASSERT_TRUE(certificate);
        rdpTlsBindings bindings;
        ASSERT_TRUE(rdp_tls_bindings_from_certificate(certificate, &bindings));
        X509_free(certificate);
        ASSERT_EQ(bindings.size, 53 + c.length);
        EXPECT_EQ(hex(bindings.buffer, 24), std::string(48, '0'));
        uint32_t dataLength = 0, offset = 0;
        std::memcpy(&dataLength, bindings.buffer + 24, 4);
        std::memcpy(&offset, bindings.buffer + 28, 4);
        EXPECT_EQ(dataLength, 21 + c.length);
        EXPECT_EQ(offset, 32u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bindings.buffer + 32), 21), "tls-server-end-point:");
        EXPECT_EQ(hex(bindings.buffer + 53, c.length), opensslFingerprint(rdpPki(c.file), c.digest));
        rdp_tls_free_bindings(&bindings);
    }
}

} // namespace
