// The NTLM package on its own: the NEGOTIATE the registry shapes, the published NTLMv2 example,
// the CHALLENGE cases, the full AUTHENTICATE checked by an independent computation, and the
// refusals of bad tokens and calls.

#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/sspi/NtlmExchangeForTests.h"
#include "RDP/portability/sspi/SspiRandom.h"

#include "RDP/encoding/NtOwf.h"

#include "RDP/portability/NtlmVersion.h"
#include "RDP/portability/WinConfigurationFolder.h"
#include "RDP/portability/WinRegistry.h"
#include "RDP/portability/WinSysInfo.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
using ntlm_test::ByteVector;
using ntlm_test::SspiSide;

UINT u32At(const ByteVector& b, size_t at)
{
    return UINT(b[at]) | UINT(b[at + 1]) << 8 | UINT(b[at + 2]) << 16 | UINT(b[at + 3]) << 24;
}
USHORT u16At(const ByteVector& b, size_t at)
{
    return USHORT(b[at] | b[at + 1] << 8);
}

// Runs the test body with the registry file of a folder (none: a folder without one).
class RegistryFolder {
public:
    explicit RegistryFolder(const std::string& folder)
    {
        wpl::setConfigurationFolder(folder);
        wpl::registryUnload();
    }
    ~RegistryFolder()
    {
        wpl::setConfigurationFolder("/nonexistent-halvane-registry");
        wpl::registryUnload();
    }
};

std::string fixtureFolder()
{
    return (halvane::test::sourceFolder(__FILE__) / ".." / "TestData").string();
}

// The AV pairs of the published example: NetBIOS domain "Domain", NetBIOS computer "Server".
const char* kExamplePairs = "02000c0044006f006d00610069006e0001000c00530065007200760065007200"
                            "00000000";

void putU16(ByteVector& b, USHORT v)
{
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}
void putU32(ByteVector& b, UINT v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// A CHALLENGE with the given flags, server challenge and target info (name "Server").
ByteVector challengeMessage(UINT flags, const ByteVector& serverChallenge, const ByteVector& targetInfo)
{
    const ByteVector name = {'S', 0, 'e', 0, 'r', 0, 'v', 0, 'e', 0, 'r', 0};
    const UINT payload = (flags & NTLMSSP_NEGOTIATE_VERSION) ? 56 : 48;
    ByteVector m = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
    putU32(m, 2);
    putU16(m, USHORT(name.size()));
    putU16(m, USHORT(name.size()));
    putU32(m, payload);
    putU32(m, flags);
    m.insert(m.end(), serverChallenge.begin(), serverChallenge.end());
    m.insert(m.end(), 8, 0);
    putU16(m, USHORT(targetInfo.size()));
    putU16(m, USHORT(targetInfo.size()));
    putU32(m, payload + UINT(name.size()));
    if (flags & NTLMSSP_NEGOTIATE_VERSION) {
        const ByteVector version = {6, 0, 0x70, 0x17, 0, 0, 0, 0x0F};
        m.insert(m.end(), version.begin(), version.end());
    }
    m.insert(m.end(), name.begin(), name.end());
    m.insert(m.end(), targetInfo.begin(), targetInfo.end());
    return m;
}

const UINT kExampleFlags = 0xE28A8233; // the published example's CHALLENGE flags

ByteVector withPair(const ByteVector& pairs, USHORT id, const ByteVector& value)
{
    ByteVector list(pairs.begin(), pairs.end() - 4);
    putU16(list, id);
    putU16(list, USHORT(value.size()));
    list.insert(list.end(), value.begin(), value.end());
    list.insert(list.end(), 4, 0);
    return list;
}

// Fixed random bytes: the client challenge (8 bytes of 0xAA), then the session key (0x55).
bool exampleRandom(uint8_t* bytes, size_t length)
{
    std::memset(bytes, length == 8 ? 0xAA : 0x55, length);
    return true;
}

struct FixedRandom {
    FixedRandom() { sspi_set_random_source(exampleRandom); }
    ~FixedRandom() { sspi_set_random_source(nullptr); }
};

TEST(Ntlm, NegotiateFollowsTheRegistry)
{
    struct Case {
        bool fixture;
        bool confidentiality;
        size_t length;
        UINT flags;
    } cases[] = {
        {false, true, 40, 0xE20882B7},
        {false, false, 40, 0xE2088297},
        {true, false, 32, 0x60088215},
        {true, true, 32, 0x60088235},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixture " << c.fixture << " confidentiality " << c.confidentiality);
        RegistryFolder registry(c.fixture ? fixtureFolder() : "/nonexistent-halvane-registry");
        SspiSide client(false, "alice", "HALVANE", "Secret-1", c.confidentiality ? ISC_REQ_CONFIDENTIALITY : 0);
        ByteVector negotiate;
        ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
        ASSERT_EQ(negotiate.size(), c.length);
        EXPECT_EQ(hex(negotiate.data(), 12), "4e544c4d5353500001000000");
        EXPECT_EQ(u32At(negotiate, 12), c.flags);
        EXPECT_EQ(hex(negotiate.data() + 16, 16), std::string(32, '0'));
        if (c.length == 40) EXPECT_EQ(hex(negotiate.data() + 32, 8), "0601b11d0000000f");
    }
}

TEST(Ntlm, PublishedNtlmV2Example)
{
    NtlmContext* context = ntlm_context_create();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(sspi_SetAuthIdentity(&context->credentials.identity, "User", "Domain", "Password"), 8);
    std::memcpy(context->challenge.ServerChallenge, fromHex("0123456789abcdef").data(), 8);
    std::memset(context->challenge.ClientChallenge, 0xAA, 8);
    context->challenge.Timestamp = 0;
    context->targetInfo.AuthenticateTargetInfo = fromHex(kExamplePairs);
    context->protocol.confidentiality = true;

    ASSERT_TRUE(ntlm_compute_lm_v2_response(context));
    EXPECT_EQ(hex(context->challenge.LmChallengeResponse.data(), 24),
              "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
    ASSERT_TRUE(ntlm_compute_ntlm_v2_response(context));
    EXPECT_EQ(hex(context->challenge.NtChallengeResponse.data(), 16), "68cd0ab851e51c96aabc927bebef6a1c");
    EXPECT_EQ(hex(context->keys.SessionBaseKey, 16), "8de40ccadbc14a82f15cb0ad0de95ca3");

    std::memset(context->keys.RandomSessionKey, 0x55, 16);
    std::memcpy(context->keys.ExportedSessionKey, context->keys.RandomSessionKey, 16);
    ntlm_encrypt_random_session_key(context);
    EXPECT_EQ(hex(context->keys.EncryptedRandomSessionKey, 16), "c5dad2544fc9799094ce1ce90bc9d03e");

    ntlm_generate_keys(context);
    EXPECT_EQ(hex(context->keys.ClientSigningKey, 16), "4788dc861b4782f35d43fd98fe1a2d39");
    EXPECT_EQ(hex(context->keys.ClientSealingKey, 16), "59f600973cc4960a25480a7c196e4c58");
    // The server's keys, which the example leaves out, from hashlib over the same session key.
    const std::string serverKeys = halvane::test::trimmed(halvane::test::runPython(
        "import hashlib\n"
        "k = bytes([0x55]) * 16\n"
        "for m in (b\"session key to server-to-client signing key magic constant\\0\",\n"
        "          b\"session key to server-to-client sealing key magic constant\\0\"):\n"
        "    print(hashlib.md5(k + m).hexdigest(), end=\"\")\n",
        {}));
    EXPECT_EQ(hex(context->keys.ServerSigningKey, 16) + hex(context->keys.ServerSealingKey, 16), serverKeys);

    SecHandle handle;
    sec_handle_set_context(&handle, context);
    sec_handle_set_package(&handle, "NTLM");
    ByteVector data = fromHex("50006c00610069006e0074006500780074"  "00"); // "Plaintext" in UTF-16
    BYTE signature[16];
    SecBuffer buffers[2] = {{ULONG(data.size()), SECBUFFER_DATA, data.data()}, {16, SECBUFFER_TOKEN, signature}};
    SecBufferDesc message{0, 2, buffers};
    ASSERT_EQ(EncryptMessage(&handle, 0, &message, 0), SEC_E_OK);
    EXPECT_EQ(hex(data.data(), data.size()), "54e50165bf1936dc996020c1811b0f06fb5f");
    EXPECT_EQ(hex(signature, 16), "010000007fb38ec5c55d497600000000");
    ASSERT_EQ(DeleteSecurityContext(&handle), SEC_E_OK);
}

// The client's whole AUTHENTICATE for the example's CHALLENGE, recomputed by Python: the NTLMv2
// proof over the blob the client sent, the encrypted session key, the MIC over the three messages.
TEST(Ntlm, AuthenticateAgreesWithAnIndependentComputation)
{
    FixedRandom random;
    SspiSide client(false, "User", "Domain", "Password");
    ByteVector negotiate, authenticate;
    ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
    const ByteVector challenge =
        challengeMessage(kExampleFlags, fromHex("0123456789abcdef"), fromHex(kExamplePairs));
    const ByteVector bindings = ntlm_test::channelBindings({'t', 'l', 's'});
    ASSERT_EQ(client.step(&challenge, &authenticate, &bindings, "HTTP/server.test"), SEC_I_COMPLETE_NEEDED);

    // What the example fixes does not change: the LMv2 response and the client challenge.
    const ByteVector lm(authenticate.begin() + u32At(authenticate, 16),
                        authenticate.begin() + u32At(authenticate, 16) + u16At(authenticate, 12));
    EXPECT_EQ(hex(lm.data(), lm.size()), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");

    ByteVector messages = negotiate;
    messages.insert(messages.end(), challenge.begin(), challenge.end());
    messages.insert(messages.end(), authenticate.begin(), authenticate.end());
    const std::string verdict = halvane::test::trimmed(halvane::test::runPython(
        "import sys, hmac, hashlib, struct\n"
        "from Cryptodome.Cipher import ARC4\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "neg, chal, auth = data[:40], data[40:40 + " + std::to_string(challenge.size()) + "], data[40 + " +
            std::to_string(challenge.size()) + ":]\n"
        "def field(at):\n"
        "    n, _, off = struct.unpack(\"<HHI\", auth[at:at + 8]); return auth[off:off + n]\n"
        "nt, user, domain, key = field(20), field(36), field(28), field(52)\n"
        "from Cryptodome.Hash import MD4\n"
        "md4 = MD4.new(\"Password\".encode(\"utf-16-le\")).digest()\n"
        "h = hmac.new(md4, (user.decode(\"utf-16-le\").upper() + domain.decode(\"utf-16-le\")).encode(\"utf-16-le\"), \"md5\").digest()\n"
        "proof = hmac.new(h, bytes.fromhex(\"0123456789abcdef\") + nt[16:], \"md5\").digest()\n"
        "base = hmac.new(h, proof, \"md5\").digest()\n"
        "ok = [proof == nt[:16], nt[32:40] == bytes([0xaa]) * 8, nt[-4:] == bytes(4)]\n"
        "ok.append(ARC4.new(base).encrypt(bytes([0x55]) * 16) == key)\n"
        "zeroed = auth[:72] + bytes(16) + auth[88:]\n"
        "ok.append(hmac.new(bytes([0x55]) * 16, neg + chal + zeroed, \"md5\").digest() == auth[72:88])\n"
        "print(\" \".join(str(x) for x in ok))\n",
        messages));
    EXPECT_EQ(verdict, "True True True True True");
}

// The client's NTLMv2 blob, and the AUTHENTICATE's fields, after a CHALLENGE.

TEST(Ntlm, ChallengeCases)
{
    const ByteVector serverChallenge = fromHex("0011223344556677");
    const ByteVector pairs = fromHex(kExamplePairs);
    {
        // Without MsvAvTimestamp the blob takes the current time.
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        ByteVector negotiate, authenticate;
        client.step(nullptr, &negotiate);
        FILETIME before, after;
        GetSystemTimeAsFileTime(&before);
        const ByteVector challenge = challengeMessage(kExampleFlags, serverChallenge, pairs);
        ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
        GetSystemTimeAsFileTime(&after);
        auto* context = static_cast<NtlmContext*>(sec_handle_get_context(client.context()));
        const ULONGLONG low = ULONGLONG(before.dwHighDateTime) << 32 | before.dwLowDateTime;
        const ULONGLONG high = ULONGLONG(after.dwHighDateTime) << 32 | after.dwLowDateTime;
        EXPECT_GE(context->challenge.Timestamp, low);
        EXPECT_LE(context->challenge.Timestamp, high);
        EXPECT_TRUE(context->protocol.UseMIC); // NTLMv2 always sends one
    }
    {
        // With it, the server's time; and an empty domain gives no domain flag and a DomainName
        // offset equal to the UserName offset.
        SspiSide client(false, "alice", "", "Secret-1");
        ByteVector negotiate, authenticate;
        client.step(nullptr, &negotiate);
        const ByteVector stamp = fromHex("0011223344556601");
        const ByteVector challenge =
            challengeMessage(kExampleFlags, serverChallenge, withPair(pairs, MsvAvTimestamp, stamp));
        ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
        auto* context = static_cast<NtlmContext*>(sec_handle_get_context(client.context()));
        EXPECT_EQ(context->challenge.Timestamp, 0x0166554433221100ull);
        const ByteVector& nt = context->challenge.NtChallengeResponse;
        EXPECT_EQ(hex(nt.data() + 24, 8), "0011223344556601");
        const UINT flags = u32At(authenticate, 60);
        EXPECT_EQ(flags & NTLMSSP_NEGOTIATE_DOMAIN_SUPPLIED, 0u);
        EXPECT_EQ(u16At(authenticate, 28), 0);                     // DomainName Len
        EXPECT_EQ(u32At(authenticate, 32), u32At(authenticate, 40)); // DomainName offset == UserName offset
    }
    {
        // Without key exchange there is no encrypted session key, and the keys come from the
        // key-exchange key, which the server also holds.
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        ByteVector negotiate, authenticate;
        client.step(nullptr, &negotiate);
        const ByteVector challenge =
            challengeMessage(kExampleFlags & ~NTLMSSP_NEGOTIATE_KEY_EXCH, serverChallenge, pairs);
        ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
        EXPECT_EQ(u16At(authenticate, 52), 0); // EncryptedRandomSessionKey Len
        EXPECT_EQ(u32At(authenticate, 60) & NTLMSSP_NEGOTIATE_KEY_EXCH, 0u);
        auto* context = static_cast<NtlmContext*>(sec_handle_get_context(client.context()));
        EXPECT_EQ(hex(context->keys.ExportedSessionKey, 16), hex(context->keys.KeyExchangeKey, 16));
    }
}

TEST(Ntlm, OurClientAndServerAgreeWithoutKeyExchange)
{
    // The server role answers the client's flags; take key exchange out of the NEGOTIATE it reads.
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    SspiSide server(true, "alice", "HALVANE", "Secret-1", ASC_REQ_CONFIDENTIALITY);
    ByteVector negotiate, challenge, authenticate, none;
    ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
    negotiate[15] &= ~0x40;
    static_cast<NtlmContext*>(sec_handle_get_context(client.context()))->messages.NegotiateMessage =
        negotiate; // as sent
    ASSERT_EQ(server.step(&negotiate, &challenge), SEC_I_CONTINUE_NEEDED);
    ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
    ASSERT_EQ(server.step(&authenticate, &none), SEC_I_COMPLETE_NEEDED);
    ByteVector wrapped, opened;
    const ByteVector plain = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(client.seal(0, plain, &wrapped), SEC_E_OK);
    EXPECT_EQ(server.unseal(0, wrapped, &opened), SEC_E_OK);
    EXPECT_EQ(opened, plain);
}

TEST(Ntlm, BadChallengesAreRefused)
{
    const ByteVector good = challengeMessage(kExampleFlags, fromHex("0011223344556677"), fromHex(kExamplePairs));
    auto changed = [&](size_t at, BYTE value) {
        ByteVector b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t length) { return ByteVector(good.begin(), good.begin() + length); };
    ByteVector pastEnd = good; // the last pair claims more bytes than the list holds
    pastEnd[pastEnd.size() - 4] = 1;
    pastEnd[pastEnd.size() - 2] = 0x40;
    ByteVector noEol = good;
    noEol[noEol.size() - 4] = 7; // the end marker turned into an empty pair
    struct Case {
        const char* name;
        ByteVector token;
        const char* line;
    } cases[] = {
        {"another signature", changed(0, 'X'), "Unexpected NTLM signature: XTLMSSP, expected:NTLMSSP\n"},
        {"another message type", changed(8, 3), "Unexpected NTLM message type: 3, expected: 2\n"},
        {"shorter than its fixed part", cut(40), nullptr},
        {"shorter than its version", cut(52), nullptr},
        {"target name past the token", changed(16, 0xF0), nullptr},
        {"target info past the token", cut(good.size() - 2), nullptr},
        {"pairs past the target info", pastEnd, nullptr},
        {"target info without MsvAvEOL", noEol, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        ByteVector negotiate, authenticate;
        ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
        // The token is copied to a buffer of its exact size, so a read past it is caught.
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        EXPECT_EQ(client.step(&c.token, &authenticate), SEC_E_INVALID_TOKEN);
        const std::string lines = diagnostics->messagesOf("hrdp.sspi");
        if (c.line) EXPECT_EQ(lines, c.line);
        // The failed CHALLENGE changed nothing: the good one still completes.
        EXPECT_EQ(client.step(&good, &authenticate), SEC_I_COMPLETE_NEEDED);
    }
}

TEST(Ntlm, CallsOutOfOrderAndBadDescriptors)
{
    const ByteVector challenge =
        challengeMessage(kExampleFlags, fromHex("0011223344556677"), fromHex(kExamplePairs));
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    ByteVector negotiate, authenticate;
    // A CHALLENGE before the NEGOTIATE.
    EXPECT_EQ(client.step(&challenge, &authenticate), SEC_E_OUT_OF_SEQUENCE);
    // No room for the NEGOTIATE, then too little room.
    SspiSide tight(false, "alice", "HALVANE", "Secret-1");
    EXPECT_EQ(tight.step(nullptr, &negotiate, nullptr, "x", 0), SEC_E_INSUFFICIENT_MEMORY);
    EXPECT_EQ(tight.step(nullptr, &negotiate, nullptr, "x", 20), SEC_E_INSUFFICIENT_MEMORY);

    ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
    EXPECT_EQ(client.step(nullptr, &negotiate), SEC_E_OUT_OF_SEQUENCE); // a second NEGOTIATE
    // Messages before any key exists.
    ByteVector wrapped;
    EXPECT_EQ(client.seal(0, {1, 2, 3}, &wrapped), SEC_E_OUT_OF_SEQUENCE);
    // No room for the AUTHENTICATE leaves the CHALLENGE unread, so the exchange can go on.
    EXPECT_EQ(client.step(&challenge, &authenticate, nullptr, "HTTP/gateway.test", 0), SEC_E_INSUFFICIENT_MEMORY);
    ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
    // After the last leg every further token is out of order.
    EXPECT_EQ(client.step(&challenge, &authenticate), SEC_E_OUT_OF_SEQUENCE);

    // Message descriptors without their data or signature buffer.
    BYTE data[4] = {1, 2, 3, 4}, signature[16] = {};
    SecBuffer onlyData{4, SECBUFFER_DATA, data};
    SecBuffer onlyToken{16, SECBUFFER_TOKEN, signature};
    SecBufferDesc withoutToken{0, 1, &onlyData}, withoutData{0, 1, &onlyToken}, empty{0, 0, nullptr};
    for (SecBufferDesc* desc : {&withoutToken, &withoutData, &empty}) {
        EXPECT_EQ(EncryptMessage(client.context(), 0, desc, 0), SEC_E_INVALID_TOKEN);
        EXPECT_EQ(DecryptMessage(client.context(), desc, 0, nullptr), SEC_E_INVALID_TOKEN);
    }
    EXPECT_EQ(hex(data, 4), "01020304");
}

TEST(Ntlm, SignaturesWithoutSealingAreChecked)
{
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    SspiSide server(true, "alice", "HALVANE", "Secret-1", ASC_REQ_CONFIDENTIALITY);
    ByteVector negotiate, challenge, authenticate, none;
    ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
    ASSERT_EQ(server.step(&negotiate, &challenge), SEC_I_CONTINUE_NEEDED);
    ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
    ASSERT_EQ(server.step(&authenticate, &none), SEC_I_COMPLETE_NEEDED);
    for (bool alter : {false, true}) {
        SCOPED_TRACE(alter);
        BYTE data[6] = {'s', 'i', 'g', 'n', 'e', 'd'}, signature[16] = {};
        SecBuffer buffers[2] = {{6, SECBUFFER_DATA, data}, {16, SECBUFFER_TOKEN, signature}};
        SecBufferDesc desc{0, 2, buffers};
        const ULONG sequence = alter ? 1 : 0;
        ASSERT_EQ(MakeSignature(client.context(), 0, &desc, sequence), SEC_E_OK);
        EXPECT_EQ(hex(data, 6), "7369676e6564"); // signed, not sealed
        if (alter) data[0] = 'S';
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        EXPECT_EQ(VerifySignature(server.context(), &desc, sequence, nullptr), alter ? SEC_E_MESSAGE_ALTERED : SEC_E_OK);
    }
}

TEST(Ntlm, ServerRoleRefusesAnAlteredMic)
{
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        SspiSide server(true, "alice", "HALVANE", "Secret-1", ASC_REQ_CONFIDENTIALITY);
        ByteVector negotiate, challenge, authenticate, none;
        ASSERT_EQ(client.step(nullptr, &negotiate), SEC_I_CONTINUE_NEEDED);
        ASSERT_EQ(server.step(&negotiate, &challenge), SEC_I_CONTINUE_NEEDED);
        ASSERT_EQ(client.step(&challenge, &authenticate), SEC_I_COMPLETE_NEEDED);
        ASSERT_GT(authenticate.size(), 88u);
        if (flip) authenticate[72 + 3] ^= 0x01; // the MIC follows the version field
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        const SECURITY_STATUS status = server.step(&authenticate, &none);
        const std::string lines = diagnostics->messagesOf("hrdp.sspi");
        if (!flip) {
            EXPECT_EQ(status, SEC_I_COMPLETE_NEEDED);
            continue;
        }
        EXPECT_EQ(status, SEC_E_MESSAGE_ALTERED);
        EXPECT_NE(lines.find("Message Integrity Check (MIC) verification failed!\n"), std::string::npos);
        EXPECT_NE(lines.find("Expected MIC:\n"), std::string::npos);
        EXPECT_NE(lines.find("Actual MIC:\n"), std::string::npos);
    }
}

// An identity whose PasswordLength is the hash marker carries the NT hash as 32 hexadecimal
// digits, and its NTOWFv2 is the one the password itself gives.
TEST(Ntlm, NtHashMarkerGivesThePasswordsKey)
{
    const std::u16string password = u"Secret-1";
    BYTE hash[16];
    ASSERT_NE(NTOWFv1W(password.data(), UINT(password.size() * 2), hash), nullptr);
    std::u16string digits;
    for (BYTE b : hash)
        for (int shift : {4, 0})
            digits.push_back(u"0123456789ABCDEF"[(b >> shift) & 0xF]);
    std::u16string user = u"alice", domain = u"HALVANE";
    SEC_WINNT_AUTH_IDENTITY marked{user.data(), 5, domain.data(), 7, digits.data(), SSPI_PASSWORD_IS_NT_HASH,
                                   SEC_WINNT_AUTH_IDENTITY_UNICODE};
    NtlmContext* withHash = ntlm_context_create();
    NtlmContext* withPassword = ntlm_context_create();
    ASSERT_TRUE(sspi_CopyAuthIdentity(&withHash->credentials.identity, &marked));
    sspi_SetAuthIdentity(&withPassword->credentials.identity, "alice", "HALVANE", "Secret-1");
    BYTE fromHash[16], fromPassword[16];
    ASSERT_TRUE(ntlm_ntowfv2(withHash, fromHash));
    ASSERT_TRUE(ntlm_ntowfv2(withPassword, fromPassword));
    EXPECT_EQ(hex(fromHash, 16), hex(fromPassword, 16));
    digits[3] = u'x';
    sspi_FreeAuthIdentity(&withHash->credentials.identity);
    ASSERT_TRUE(sspi_CopyAuthIdentity(&withHash->credentials.identity, &marked));
    EXPECT_FALSE(ntlm_ntowfv2(withHash, fromHash)); // not a hash
    ntlm_context_free(withHash);
    ntlm_context_free(withPassword);
}

TEST(Ntlm, DiagnosticPrinters)
{
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    ntlm_print_negotiate_flags(NTLMSSP_NEGOTIATE_56 | NTLMSSP_NEGOTIATE_UNICODE);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.sspi"),
              "negotiateFlags \"0x80000001\"{\n\tNTLMSSP_NEGOTIATE_56 (31),\n\tNTLMSSP_NEGOTIATE_UNICODE (0),\n}\n");
    const ByteVector pairs = fromHex(kExamplePairs);
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    ntlm_print_av_pairs(pairs.data(), pairs.size());
    const std::string lines = diagnostics->messagesOf("hrdp.sspi");
    EXPECT_EQ(lines.rfind("AV_PAIRs =\n{\n\tMsvAvNbDomainName AvId: 2 AvLen: 12\n", 0), 0u);
    EXPECT_NE(lines.find("\tMsvAvNbComputerName AvId: 1 AvLen: 12\n"), std::string::npos);
    EXPECT_EQ(lines.substr(lines.size() - 2), "}\n");
    const NTLM_VERSION_INFO version{6, 1, 7601, {0, 0, 0}, 15};
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    ntlm_print_version_info(&version);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.sspi"),
              "VERSION =\n{\n\tProductMajorVersion: 6\n\tProductMinorVersion: 1\n\tProductBuild: 7601\n"
              "\tReserved: 0x000000\n\tNTLMRevisionCurrent: 0x0F\n");
    const ByteVector challenge = challengeMessage(kExampleFlags, fromHex("0011223344556677"), pairs);
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    ntlm_print_message_field("TargetName", challenge.data(), challenge.size(), 12);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.sspi").rfind("TargetName (Len: 12 MaxLen: 12 BufferOffset: 56)\n", 0), 0u);
}

} // namespace
