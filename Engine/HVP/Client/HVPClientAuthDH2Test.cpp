/*
 * Checks the challenge answer against an independent Python computation, then its block sizes and
 * its refusals. A seeded subclass fixes the private value, so the script can repeat the same
 * exponentiation. The helpers build a challenge, collect the response bytes and pass both with the
 * private value to the script, which prints one line of results for the tests to compare. Only the
 * comparison of two fresh answers uses the real random draw.
 */
#include "Engine/HVP/Client/HVPClientAuthDH2.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The second opinion: Python's pow and hashlib compute A and the key from the same private
// value, and python3-cryptography decrypts the block, which is then read as the agent reads it.
constexpr const char* kHVPClientAuthDH2Oracle = R"PY(
import hashlib, json, sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
case = json.load(open(sys.argv[1]))
p = int(case["p"], 16); g = case["g"]; b = int(case["B"], 16)
n = len(bytes.fromhex(case["p"]))
a = int.from_bytes(bytes.fromhex(case["priv"])[:n], "big")
A = pow(g, a, p).to_bytes(n, "big")
k = pow(b, a, p)
kbytes = k.to_bytes((k.bit_length() + 7) // 8, "big") if k else b""
key = hashlib.md5(kbytes + bytes(n - len(kbytes))).digest()
response = bytes.fromhex(case["response"])
block = response[:len(response) - n]
plain = Cipher(algorithms.AES(key), modes.ECB()).decryptor().update(block)
def varint(data, pos):
    value = shift = 0
    while True:
        byte = data[pos]; pos += 1
        value |= (byte & 0x7F) << shift; shift += 7
        if byte < 0x80:
            return (value >> 1) ^ -(value & 1), pos
pos = 0
parts = []
for _ in range(2):
    count, pos = varint(plain, pos)
    parts.append(plain[pos:pos + count].hex()); pos += count
print("A=%s key=%s login=%s secret=%s block=%d filler=%d head=%s" % (A.hex(), key.hex(), parts[0], parts[1], len(block), len(block) - pos, plain[:2].hex()))
)PY";

std::string HVPClientAuthDH2TestHex(const std::vector<uint8_t>& bytes)
{
    return halvane::test::hex(bytes.data(), bytes.size());
}

// Takes over the number and frees it, so a caller must not use it afterwards. The bytes are
// big-endian, with zeros in front up to the given length.
std::vector<uint8_t> HVPClientAuthDH2TestBytes(BIGNUM* number, size_t length)
{
    std::vector<uint8_t> bytes(length);
    BN_bn2binpad(number, bytes.data(), static_cast<int>(length));
    BN_free(number);
    return bytes;
}

// The RFC 2409 1024-bit group, the RFC 3526 2048-bit group and the Mersenne prime 2^127 - 1.
std::vector<uint8_t> HVPClientAuthDH2TestPrime(int bits)
{
    // Given null, OpenSSL allocates a new number, which the helper then frees.
    if (bits == 1024) return HVPClientAuthDH2TestBytes(BN_get_rfc2409_prime_1024(nullptr), 128);
    if (bits == 2048) return HVPClientAuthDH2TestBytes(BN_get_rfc3526_prime_2048(nullptr), 256);
    // Any other bit count ends up here: 7F followed by fifteen FF bytes is 2^127 - 1 in 16 bytes.
    std::vector<uint8_t> prime(16, 0xFF);
    prime[0] = 0x7F;
    return prime;
}

// An empty public value asks for a made-up one of the prime's length; a given one is used as it
// stands when it already has that length.
HVPC_AuthChallenge HVPClientAuthDH2TestChallenge(int bits, const std::vector<uint8_t>& publicValue = {})
{
    HVPC_AuthChallenge challenge;
    challenge.generator = 2;
    challenge.prime = HVPClientAuthDH2TestPrime(bits);
    challenge.serverPublicValue = publicValue;
    if (challenge.serverPublicValue.empty()) {
        challenge.serverPublicValue = halvane::test::patternBytes(challenge.prime.size(), 7);
        // The primes used here start with FF or 7F, so a first byte of 12 puts the value below
        // each of them, and well above 1.
        challenge.serverPublicValue[0] = 0x12; // below the prime
    }
    // computeResponse refuses a public value whose length differs from the prime's. Zeros added
    // here would go behind the value and change the number, so callers pad in front themselves, as
    // shortB does.
    challenge.serverPublicValue.resize(challenge.prime.size(), 0);
    return challenge;
}

// Draws the private value the test gives, and tells how many bytes were asked for.
class HVPClientAuthDH2Seeded : public HVPClientAuthDH2 {
public:
    explicit HVPClientAuthDH2Seeded(std::vector<uint8_t> value) : value_(std::move(value)) {}
    // Stays 0 until a draw happens, which is how the refusal test sees that none did.
    size_t asked = 0;

protected:
    YResult drawPrivateValue(uint8_t* bytes, size_t length) override
    {
        asked = length;
        // A value shorter than the request is filled up with 5A bytes and a longer one is cut, so
        // the copy below never reads past the end. The script gets the test's own vector, so that
        // vector must cover the bytes used for the exponent.
        value_.resize(length, 0x5A);
        std::memcpy(bytes, value_.data(), length);
        return kYResultOK;
    }

private:
    std::vector<uint8_t> value_;
};

YSmartPtr<YData> HVPClientAuthDH2TestData(const std::string& text)
{
    return YData::dataWithBytes(text.data(), text.size());
}

// Copies the bytes out because the data object goes away on return. A failed computation is
// recorded but does not stop the test, and the caller then gets an empty vector.
std::vector<uint8_t> HVPClientAuthDH2TestResponse(HVPClientAuthDH2* authenticator, const HVPC_AuthChallenge& challenge,
                                                  const YData* login, const YData* secret)
{
    YSmartPtr<YMutableData> out = YMutableData::data();
    EXPECT_EQ(authenticator->computeResponse(challenge, login, secret, out.get()), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(out->bytes());
    return std::vector<uint8_t>(bytes, bytes + out->length());
}

// The JSON is put together by hand, which works because the values are hex strings and one number,
// so nothing needs escaping. The private value goes in whole; the script takes its first n bytes
// as computeKeys does.
std::string HVPClientAuthDH2TestOracle(const HVPC_AuthChallenge& challenge, const std::vector<uint8_t>& privateValue,
                                       const std::vector<uint8_t>& response)
{
    const std::string json = "{\"p\":\"" + HVPClientAuthDH2TestHex(challenge.prime) + "\",\"g\":" +
                             std::to_string(challenge.generator) + ",\"B\":\"" +
                             HVPClientAuthDH2TestHex(challenge.serverPublicValue) + "\",\"priv\":\"" +
                             HVPClientAuthDH2TestHex(privateValue) + "\",\"response\":\"" +
                             HVPClientAuthDH2TestHex(response) + "\"}";
    return halvane::test::trimmed(
        halvane::test::runPython(kHVPClientAuthDH2Oracle, std::vector<uint8_t>(json.begin(), json.end())));
}

} // namespace

// Each group with a known private value: A, the key and the decrypted credentials agree with
// what Python computes. The short case has a = 1 and a small B, so A (= g) and K (= B) are both
// shorter than the prime: A is padded in front, K digested with zeros after it. The 2048-bit
// prime is longer than the usual private value, which then grows to the prime's length.
TEST(HVPClientAuthDH2, ResponseMatchesThePythonComputation)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* name;
        int bits;
        std::vector<uint8_t> publicValue;
        std::vector<uint8_t> privateValue;
        size_t asked;
    };
    std::vector<uint8_t> one(128, 0);
    one[127] = 1; // with the 128-byte prime: a = 1
    // The small public value is 0x0203, or 515. With a = 1 the shared secret is 515 too, digested
    // as 02 03 and then 126 zero bytes.
    std::vector<uint8_t> shortB(128, 0);
    shortB[126] = 0x02;
    shortB[127] = 0x03;
    // The last column is the number of private bytes requested, not the number used: the small
    // prime still asks for 128 although its exponent takes 16.
    const std::vector<Case> cases = {
        {"1024-bit group", 1024, {}, halvane::test::patternBytes(128, 3), 128},
        {"short A and K", 1024, shortB, one, 128},
        {"2048-bit group", 2048, {}, halvane::test::patternBytes(256, 4), 256},
        {"small prime", 127, {}, halvane::test::patternBytes(128, 5), 128},
    };
    // Text outside ASCII shows that the counts are in bytes: the login has 6 characters but 9
    // bytes, the secret 4 characters but 5 bytes.
    const std::string login = "J\xC3\xB6rg \xE6\x9D\xB1";
    const std::string secret = "p\xC3\xA4ss";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HVPC_AuthChallenge challenge = HVPClientAuthDH2TestChallenge(c.bits, c.publicValue);
        YSmartPtr<HVPClientAuthDH2Seeded> authenticator = YMake<HVPClientAuthDH2Seeded>(c.privateValue);
        // The login and secret objects are temporaries that live until the end of this whole
        // statement, so the raw pointers stay valid during the call.
        const std::vector<uint8_t> response = HVPClientAuthDH2TestResponse(
            authenticator.get(), challenge, HVPClientAuthDH2TestData(login).get(), HVPClientAuthDH2TestData(secret).get());
        EXPECT_EQ(authenticator->asked, c.asked);
        const size_t n = challenge.prime.size();
        // Stops the test on a wrong size, since the slice below counts n bytes back from the end.
        // For the 16-byte prime the response has 128 + 16 = 144 bytes.
        ASSERT_EQ(response.size(), 128 + n);
        const std::vector<uint8_t> publicA(response.end() - static_cast<std::ptrdiff_t>(n), response.end());
        // Built in the order the script prints. The filler is what the two one-byte counts and the
        // texts leave over: 128 - 2 - 9 - 5 = 112.
        const std::string expected = "A=" + HVPClientAuthDH2TestHex(publicA) + " key=" +
                                     halvane::test::hex(authenticator->key(), 16) + " login=" +
                                     halvane::test::hex(login.data(), login.size()) + " secret=" +
                                     halvane::test::hex(secret.data(), secret.size()) + " block=128 filler=" +
                                     std::to_string(128 - 2 - login.size() - secret.size());
        // Only the start of the script's line is compared, because it goes on with the head field,
        // which this test does not predict.
        EXPECT_EQ(HVPClientAuthDH2TestOracle(challenge, c.privateValue, response).substr(0, expected.size()), expected);
        if (c.publicValue == shortB) {
            // With a = 1 the public value is the generator 2: 127 zero bytes, so 254 zero digits,
            // and then 02.
            EXPECT_EQ(HVPClientAuthDH2TestHex(publicA), std::string(2 * (n - 1), '0') + "02");
        }
    }
}

// Block sizes: nothing to send is 00 00 and 126 filler bytes; a block of exactly 128 bytes gets
// no filler (login 60 bytes and secret 65 bytes with their one- and two-byte counts), one byte
// more makes it 256 bytes. Fresh private values and filler make two answers differ.
TEST(HVPClientAuthDH2, BlockIsFilledToWholeUnitsAndAnswersDiffer)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* name;
        std::string login;
        std::string secret;
        bool absent;
        std::string expected;
    };
    // The script's decoding shows that a count is doubled before it is cut into groups of 7 bits,
    // so 63 is the largest that fits one byte: 60 is coded as 120, 65 as 130. The exact case is
    // thus 1 + 60 + 2 + 65 = 128 bytes.
    const std::vector<Case> cases = {
        {"nothing", "", "", true, "block=128 filler=126 head=0000"},
        {"exactly 128", std::string(60, 'l'), std::string(65, 's'), false, "block=128 filler=0"},
        {"129", std::string(60, 'l'), std::string(66, 's'), false, "block=256 filler=127"},
    };
    const HVPC_AuthChallenge challenge = HVPClientAuthDH2TestChallenge(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> privateValue = halvane::test::patternBytes(128, 9);
        YSmartPtr<HVPClientAuthDH2Seeded> authenticator = YMake<HVPClientAuthDH2Seeded>(privateValue);
        // The absent case passes null pointers rather than empty data; both parts must then decode
        // as empty.
        const std::vector<uint8_t> response = HVPClientAuthDH2TestResponse(
            authenticator.get(), challenge, c.absent ? nullptr : HVPClientAuthDH2TestData(c.login).get(),
            c.absent ? nullptr : HVPClientAuthDH2TestData(c.secret).get());
        const std::string oracle = HVPClientAuthDH2TestOracle(challenge, privateValue, response);
        EXPECT_NE(oracle.find(c.expected), std::string::npos) << oracle;
        // The space at the end makes the match cover the whole login; without it, a longer decoded
        // login with the same start would pass.
        EXPECT_NE(oracle.find("login=" + halvane::test::hex(c.login.data(), c.login.size()) + " "), std::string::npos);
    }
    // The base class is used from here on, so private values and filler come from the random
    // source.
    YSmartPtr<HVPClientAuthDH2> first = YMake<HVPClientAuthDH2>();
    YSmartPtr<HVPClientAuthDH2> second = YMake<HVPClientAuthDH2>();
    const std::vector<uint8_t> one = HVPClientAuthDH2TestResponse(first.get(), challenge, nullptr, nullptr);
    const std::vector<uint8_t> two = HVPClientAuthDH2TestResponse(second.get(), challenge, nullptr, nullptr);
    EXPECT_NE(one, two);
    // The filler alone could make the whole answers differ. Skipping the 128-byte block leaves the
    // public values, which differ only if the private draws did.
    EXPECT_NE(std::vector<uint8_t>(one.begin() + 128, one.end()), std::vector<uint8_t>(two.begin() + 128, two.end()));
}

// Values an honest agent never sends are refused before anything is computed: no response, no
// credentials, and the private value is not even drawn.
TEST(HVPClientAuthDH2, RefusesUnsafeChallenges)
{
    const HVPC_AuthChallenge good = HVPClientAuthDH2TestChallenge(1024);
    std::vector<uint8_t> pMinusOne = good.prime;
    // The prime is odd, so its last byte is at least 1 and nothing has to be borrowed from the
    // byte before.
    pMinusOne.back() -= 1;
    std::vector<uint8_t> one(128, 0);
    one.back() = 1;
    struct Case {
        const char* name;
        HVPC_AuthChallenge challenge;
    };
    std::vector<Case> cases;
    // Each case alters a fresh copy of the good challenge, so a refusal comes from that one change
    // and not from an earlier case.
    auto add = [&](const char* name, auto change) {
        HVPC_AuthChallenge challenge = good;
        change(challenge);
        cases.push_back({name, challenge});
    };
    // Flipping the lowest bit of the odd prime gives p - 1, which is even.
    add("even prime", [](HVPC_AuthChallenge& c) { c.prime.back() ^= 1; });
    // With generator 1 the public value would be 1 whatever the private value is.
    add("generator 1", [](HVPC_AuthChallenge& c) { c.generator = 1; });
    add("generator 0", [](HVPC_AuthChallenge& c) { c.generator = 0; });
    add("B zero", [](HVPC_AuthChallenge& c) { c.serverPublicValue.assign(128, 0); });
    add("B one", [&](HVPC_AuthChallenge& c) { c.serverPublicValue = one; });
    // Just above the limit of p - 2. Powers of p - 1 are only 1 or p - 1, so the shared secret
    // would have two possible values.
    add("B p-1", [&](HVPC_AuthChallenge& c) { c.serverPublicValue = pMinusOne; });
    add("B p", [](HVPC_AuthChallenge& c) { c.serverPublicValue = c.prime; });
    add("empty", [](HVPC_AuthChallenge& c) { c.prime.clear(), c.serverPublicValue.clear(); });
    // One byte over the limit of 1024. The prime is odd, the lengths agree and both values are in
    // range, so the size check alone refuses it.
    add("1025 bytes", [](HVPC_AuthChallenge& c) {
        c.prime.assign(1025, 0xFF);
        c.serverPublicValue.assign(1025, 0x11);
    });
    // The generator is still 2 here, and with prime 3 the upper limit is 3 - 2 = 1, so both it and
    // the public value 2 are out of range.
    add("generator 3 small prime", [](HVPC_AuthChallenge& c) { c.prime.assign(1, 3), c.serverPublicValue.assign(1, 2); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVPClientAuthDH2Seeded> authenticator = YMake<HVPClientAuthDH2Seeded>(std::vector<uint8_t>(128, 1));
        // Starts with three old bytes, so the length check below proves that a refusal empties the
        // output rather than leaving it as it was.
        YSmartPtr<YMutableData> out = YMutableData::dataWithBytes("old", 3);
        EXPECT_EQ(authenticator->computeResponse(c.challenge, HVPClientAuthDH2TestData("user").get(),
                                                 HVPClientAuthDH2TestData("secret").get(), out.get()),
                  -1);
        EXPECT_EQ(out->length(), 0u);
        EXPECT_EQ(authenticator->asked, 0u);
    }
}
