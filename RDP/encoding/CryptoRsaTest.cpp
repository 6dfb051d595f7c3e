/*
 * Checks the raw RSA functions and the certificate reader against independent tools. Keys and
 * certificates are made by the openssl command in the test's home folder and read back as bytes.
 * Python then repeats the arithmetic, so an expected value does not come from the code under test.
 * The refusal tests also check that a failed call writes nothing and that unreadable bytes still
 * give a record that can be freed.
 */
#include "RDP/encoding/Crypto.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::patternBytes;
using halvane::test::runPython;
using halvane::test::trimmed;
using Bytes = std::vector<uint8_t>;

// Runs a shell command in the test's home folder; whether it succeeded.
bool shell(const std::string& command)
{
    // The command's own output is discarded, so a failure shows only as a nonzero status. The
    // parentheses make the redirection cover a whole chain joined with &&.
    return std::system(
               ("cd '" + halvane::test::testHome() + "' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened gives an empty result rather than an error.
Bytes readFile(const std::string& name)
{
    std::ifstream in(halvane::test::testHome() + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct RsaKey {
    Bytes modulus;  // little-endian, key length bytes
    Bytes exponent; // little-endian, 4 bytes
    // Little-endian and padded to the key length, the size crypto_rsa_private_decrypt reads.
    Bytes privateExponent;
};

// A key made by openssl genrsa, its numbers read by python3-cryptography.
RsaKey generatedKey(int bits)
{
    const std::string name = "rsa" + std::to_string(bits) + ".pem";
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
    // function returns a key.
    EXPECT_TRUE(shell("openssl genrsa -out " + name + " " + std::to_string(bits)));
    // The script prints modulus, public exponent and private exponent as three hex words on one
    // line. The fixed widths keep high zero bytes, which the C functions expect to find.
    const std::string numbers = trimmed(runPython(
        "import sys\nfrom cryptography.hazmat.primitives.serialization import load_pem_private_key\n"
        "k = load_pem_private_key(open(sys.argv[1],\"rb\").read(), None).private_numbers()\n"
        "n = (k.public_numbers.n.bit_length() + 7) // 8\n"
        "print(k.public_numbers.n.to_bytes(n, \"little\").hex(), k.public_numbers.e.to_bytes(4, "
        "\"little\").hex(),"
        " k.d.to_bytes(n, \"little\").hex())",
        readFile(name)));
    std::istringstream words(numbers);
    std::string n, e, d;
    words >> n >> e >> d;
    return {fromHex(n), fromHex(e), fromHex(d)};
}

// pow(m, e, n) in Python over the reversed (big-endian) bytes, written back little-endian.
std::string pythonPower(const Bytes& input, const Bytes& exponent, const Bytes& modulus)
{
    // The input reaches the script as a file, while exponent and modulus are written into its text
    // as hex. The result is padded to the modulus length so that it compares directly with the C
    // output.
    return trimmed(runPython(
        "import sys\nm = int.from_bytes(open(sys.argv[1],\"rb\").read(), \"little\")\n"
        "e = int.from_bytes(bytes.fromhex(\"" +
            hex(exponent.data(), exponent.size()) +
            "\"), \"little\")\n"
            "n = bytes.fromhex(\"" +
            hex(modulus.data(), modulus.size()) +
            "\")\nprint(pow(m, e, int.from_bytes(n, \"little\")).to_bytes(len(n), \"little\").hex())",
        input));
}

} // namespace

TEST(CryptoRsa, RawExponentiationAgreesWithPythonForGeneratedKeys)
{
    HALVANE_REQUIRE_TOOL("openssl");
    for (int bits : {512, 1024, 2048}) {
        const RsaKey key = generatedKey(bits);
        const UINT keyLength = UINT(bits / 8);
        // A 512-bit key must give 64 bytes here, because the calls below read that many from the
        // modulus.
        ASSERT_EQ(key.modulus.size(), keyLength) << bits;
        // A 32-byte client random, a full-length input below the modulus, and 1, whose power is 1:
        // a result with every high byte zero.
        Bytes full = patternBytes(keyLength, 3);
        // The last byte is the most significant one. A modulus of exactly this many bits has its
        // top bit set, so 0x01 there keeps the input below it, and decryption can give the same
        // number back.
        full.back() = 0x01;
        for (const Bytes& input : {patternBytes(32, uint32_t(bits)), full, Bytes{1}}) {
            // The filler makes bytes the call failed to write visible, above all the zero padding
            // after a small result.
            Bytes output(keyLength, 0xEE);
            ASSERT_EQ(crypto_rsa_public_encrypt(input.data(), int(input.size()), keyLength,
                                                key.modulus.data(), key.exponent.data(), output.data()),
                      int(keyLength));
            EXPECT_EQ(hex(output.data(), output.size()), pythonPower(input, key.exponent, key.modulus))
                << bits;
            Bytes back(keyLength);
            ASSERT_EQ(crypto_rsa_private_decrypt(output.data(), int(keyLength), keyLength, key.modulus.data(),
                                                 key.privateExponent.data(), back.data()),
                      int(keyLength));
            // Decryption always answers a full key length, so the short inputs are extended with
            // zeros: 32 bytes under a 2048-bit key become 256, the last 224 of them zero.
            Bytes expected = input;
            expected.resize(keyLength, 0);
            EXPECT_EQ(back, expected) << bits;
        }
    }
}

TEST(CryptoRsa, InputsTheKeyCannotHoldFailWithTheOutputUntouched)
{
    const Bytes modulus = patternBytes(64, 1);
    // Little-endian 65537: 1 + 1 * 65536.
    const Bytes exponent = {1, 0, 1, 0};
    const Bytes zero(64, 0);
    const Bytes premaster = patternBytes(48, 2);
    // The cases hold references, so the byte vectors above have to outlive the loop.
    struct Case {
        const char* name;
        const Bytes& input;
        UINT keyLength;
        // The first two cases fail in the argument checks. The zero modulus passes those, since 48
        // bytes fit in 64, and is refused only once it has been turned into a number.
        const Bytes& modulus;
    } cases[] = {
        {"premaster under a 32-byte key", premaster, 32, modulus},
        {"key length 0", premaster, 0, modulus},
        {"zero modulus", premaster, 64, zero},
    };
    for (const Case& c : cases) {
        // Longer than the largest key length used, so a write past 64 bytes would show as well.
        Bytes output(80, 0xEE);
        EXPECT_EQ(crypto_rsa_public_encrypt(c.input.data(), int(c.input.size()), c.keyLength,
                                            c.modulus.data(), exponent.data(), output.data()),
                  -1)
            << c.name;
        EXPECT_EQ(output, Bytes(80, 0xEE)) << c.name;
    }
}

TEST(CryptoCertificate, ReadsDerFromOpensslReqAndKeepsNothingOfOtherBytes)
{
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_TRUE(shell("openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -outform DER -out self.der "
                      "-subj /CN=halvane-self -days 2"));
    const Bytes der = readFile("self.der");
    CryptoCert cert = crypto_cert_read(der.data(), UINT(der.size()));
    ASSERT_NE(cert, nullptr);
    ASSERT_NE(crypto_cert_x509(cert), nullptr);
    char name[256];
    X509_NAME_oneline(X509_get_subject_name(crypto_cert_x509(cert)), name, sizeof name);
    EXPECT_STREQ(name, "/CN=halvane-self");
    crypto_cert_free(cert);

    // Nothing at all, a header that announces 0x1000 = 4096 content bytes but is followed by one,
    // and a real certificate that lacks its last 10 bytes.
    for (const Bytes& junk :
         {Bytes{}, Bytes{0x30, 0x82, 0x10, 0x00, 0x01}, Bytes(der.begin(), der.end() - 10)}) {
        CryptoCert none = crypto_cert_read(junk.data(), UINT(junk.size()));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(crypto_cert_x509(none), nullptr);
        EXPECT_FALSE(x509_verify_certificate(none, nullptr));
        crypto_cert_free(none);
    }
    crypto_cert_free(nullptr);
}

TEST(CryptoCertificate, VerifiesALeafOfATrustedCaAndRefusesASelfSignedOne)
{
    HALVANE_REQUIRE_TOOL("openssl");
    // The store looks certificates up by a hash of their subject name, so the directory needs the
    // hash-named links that openssl rehash makes. The CA flag and the keyCertSign usage let this
    // certificate act as an issuer.
    ASSERT_TRUE(
        shell("mkdir -p trust && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out trust/ca.pem "
              "-subj /CN=halvane-test-ca -days 2 -addext basicConstraints=critical,CA:TRUE "
              "-addext keyUsage=critical,keyCertSign && openssl rehash trust"));
    // The leaf is written as DER because that is the form crypto_cert_read parses.
    ASSERT_TRUE(shell(
        "openssl req -new -newkey rsa:2048 -nodes -keyout leaf.key -subj /CN=leaf.test -out leaf.csr && "
        "openssl x509 -req -in leaf.csr -CA trust/ca.pem -CAkey ca.key -set_serial 7 -days 2 "
        "-outform DER -out leaf.der"));
    ASSERT_TRUE(shell("openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -outform DER -out self.der "
                      "-subj /CN=self.test -days 2"));
    const std::string trust = halvane::test::testHome() + "/trust";
    const Bytes leafBytes = readFile("leaf.der");
    const Bytes selfBytes = readFile("self.der");
    CryptoCert leaf = crypto_cert_read(leafBytes.data(), UINT(leafBytes.size()));
    CryptoCert self = crypto_cert_read(selfBytes.data(), UINT(selfBytes.size()));
    EXPECT_TRUE(x509_verify_certificate(leaf, trust.c_str()));
    // The same leaf fails without the extra directory, which shows that its trust came from there
    // and not from the system's own certificates.
    EXPECT_FALSE(x509_verify_certificate(leaf, nullptr));
    // Its issuer is itself, and it is not in the directory, so no chain reaches a trusted
    // certificate.
    EXPECT_FALSE(x509_verify_certificate(self, trust.c_str()));
    crypto_cert_free(leaf);
    crypto_cert_free(self);
}
