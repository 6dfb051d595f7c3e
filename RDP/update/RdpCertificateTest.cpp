// The server certificate reader: proprietary certificates signed with the published
// terminal-server signing key, spoiled one part at a time; X.509 chains of certificates minted
// with `openssl req`, their keys checked against `openssl x509 -modulus`; and the counts and
// lengths that must be refused before anything is allocated from them.

#include "RDP/update/RdpCertificate.h"
#include "RDP/update/RdpCertificateTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;
using halvane::test::LogCapture;
using halvane::test::rdp::ProprietaryCertificate;
using halvane::test::rdp::rdpPki;

struct Parsed {
    bool read = false;
    std::unique_ptr<rdpServerCertificate, void (*)(rdpServerCertificate*)> certificate{certificate_create(),
                                                                                       certificate_destroy};
};

Parsed parse(const std::vector<uint8_t>& blob)
{
    Parsed parsed;
    parsed.read =
        certificate_parse_server_certificate(parsed.certificate.get(), blob.data(), uint32_t(blob.size()));
    return parsed;
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> chainOf(const std::vector<std::string>& derFiles, uint32_t count)
{
    std::vector<uint8_t> blob;
    putU32(blob, 2);
    putU32(blob, count);
    for (const std::string& file : derFiles) {
        const std::string der = halvane::test::tls::readFile(rdpPki(file));
        putU32(blob, uint32_t(der.size()));
        blob.insert(blob.end(), der.begin(), der.end());
    }
    return blob;
}

// The modulus `openssl x509 -modulus` prints, little-endian as the stack holds it.
std::string opensslModulusLittleEndian(const std::string& pem)
{
    const std::string line = halvane::test::tls::shell("openssl x509 -noout -modulus -in '" + pem + "'");
    std::vector<uint8_t> bytes =
        halvane::test::fromHex(halvane::test::trimmed(line.substr(line.find('=') + 1)));
    std::reverse(bytes.begin(), bytes.end());
    return hex(bytes.data(), bytes.size());
}

TEST(RdpCertificate, ProprietaryCertificateGivesItsKey)
{
    for (uint32_t version : {1u, 0x80000001u}) {
        SCOPED_TRACE(version);
        ProprietaryCertificate made;
        made.version = version;
        Parsed parsed = parse(made.bytes());
        ASSERT_TRUE(parsed.read);
        ASSERT_EQ(parsed.certificate->modulusLength, 64u) << "keylen 72 less the 8 padding bytes";
        const std::vector<uint8_t> modulus = made.modulus();
        EXPECT_EQ(hex(parsed.certificate->modulus, 64), hex(modulus.data(), 64));
        EXPECT_EQ(hex(parsed.certificate->exponent, 4), "01000100");
    }
}

TEST(RdpCertificate, ProprietaryCertificatesThatAreRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(ProprietaryCertificate&);
        const char* log;
    } cases[] = {
        {"signature blob of 64 bytes", [](ProprietaryCertificate& c) { c.signatureLength = 64; },
         "invalid signature length (got 64, expected 72)"},
        {"non-zero byte in the signature's padding", [](ProprietaryCertificate& c) { c.signatureTail = 1; },
         "certificate_process_server_public_signature: invalid signature"},
        {"key changed after signing", [](ProprietaryCertificate& c) { c.corruptAfterSigning = true; },
         "certificate_process_server_public_signature: invalid signature"},
        {"wrong magic", [](ProprietaryCertificate& c) { c.magic = 0x32415352; },
         "gcc_process_server_public_key: magic error"},
        {"keylen beyond the key blob", [](ProprietaryCertificate& c) { c.keyLength = 200; }, "parse error 3"},
        {"modulus of 32 bytes", [](ProprietaryCertificate& c) { c.modulusLength = 32; },
         "unusable RSA modulus"},
        {"zero exponent", [](ProprietaryCertificate& c) { c.exponent = 0; }, "RSA public exponent is zero"},
        {"version 3", [](ProprietaryCertificate& c) { c.version = 3; },
         "invalid certificate chain version:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProprietaryCertificate made;
        c.spoil(made);
        LogCapture logs;
        EXPECT_FALSE(parse(made.bytes()).read);
        EXPECT_TRUE(logs.contains("certificate", kYLogLevelDebug, c.log));
    }
}

TEST(RdpCertificate, EveryCutOfAProprietaryCertificateIsRefused)
{
    const std::vector<uint8_t> whole = ProprietaryCertificate().bytes();
    for (size_t length = 4; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // An exactly sized copy, so that the sanitizer sees any read past the cut.
        EXPECT_FALSE(parse(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))).read);
    }
    EXPECT_TRUE(parse({1, 0, 0}).read) << "a blob shorter than 4 bytes holds no key and is accepted";
}

class RdpCertificateX509 : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }
};

TEST_F(RdpCertificateX509, OneCertificateGivesTheKey)
{
    Parsed parsed = parse(chainOf({"small.der"}, 1));
    ASSERT_TRUE(parsed.read);
    EXPECT_EQ(parsed.certificate->modulusLength, 128u)
        << "the DER leading zero of a 1024-bit modulus is not kept";
    EXPECT_EQ(hex(parsed.certificate->modulus, parsed.certificate->modulusLength),
              opensslModulusLittleEndian(rdpPki("small.pem")));
    EXPECT_EQ(hex(parsed.certificate->exponent, 4), "01000100");
    ASSERT_TRUE(parsed.certificate->chain);
    EXPECT_EQ(parsed.certificate->chain->count, 1u);
}

TEST_F(RdpCertificateX509, TwoCertificatesTheFirstIsTheLicenseServers)
{
    Parsed parsed = parse(chainOf({"ca.der", "small.der"}, 2));
    ASSERT_TRUE(parsed.read);
    EXPECT_EQ(hex(parsed.certificate->modulus, parsed.certificate->modulusLength),
              opensslModulusLittleEndian(rdpPki("small.pem")));
    EXPECT_EQ(parsed.certificate->chain->entries[0].length,
              halvane::test::tls::readFile(rdpPki("ca.der")).size());

    // A license server's certificate that is no certificate fails the chain.
    std::vector<uint8_t> blob;
    putU32(blob, 2);
    putU32(blob, 2);
    putU32(blob, 3);
    blob.insert(blob.end(), {0x30, 0x01, 0x00});
    const std::vector<uint8_t> server = chainOf({"small.der"}, 1);
    blob.insert(blob.end(), server.begin() + 8, server.end());
    LogCapture logs;
    EXPECT_FALSE(parse(blob).read);
    EXPECT_TRUE(
        logs.contains("certificate", kYLogLevelDebug, "failed to read License Server, content follows:"));
}

TEST_F(RdpCertificateX509, ChainsThatAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        bool read;
    };
    std::vector<uint8_t> cut = chainOf({"server.der"}, 1);
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> garbage = {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0x31, 0x02, 0x00, 0x00};
    const Case cases[] = {
        {"a count no data can hold", chainOf({"server.der"}, 0xFFFFFFFF), false},
        {"a count past the certificates", chainOf({"server.der"}, 2), false},
        {"a certificate cut short", cut, false},
        {"not a certificate", garbage, false},
        {"no count", {2, 0, 0, 0, 1, 0}, false},
        {"an empty chain", {2, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.blob).read, c.read);
    }
}

TEST_F(RdpCertificateX509, SmallestModulusAndAOneByteExponent)
{
    // A certificate of the test CA whose key has a 512-bit modulus and exponent 3: the smallest
    // modulus there is room for, and an exponent of one byte.
    const std::string folder = halvane::test::rdp::rdpPkiFolder();
    halvane::test::tls::shell(
        "cd '" + folder +
        "' && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:512 "
        "-pkeyopt rsa_keygen_pubexp:3 -out tiny.key 2>/dev/null && openssl req -x509 -new "
        "-key tiny.key -subj /CN=tiny -days 1 -outform DER -out tiny.der 2>/dev/null");
    Parsed parsed = parse(chainOf({"tiny.der"}, 1));
    ASSERT_TRUE(parsed.read);
    EXPECT_EQ(parsed.certificate->modulusLength, 64u);
    EXPECT_EQ(hex(parsed.certificate->exponent, 4), "03000000");
}

} // namespace
