// The reader's handshake over bytes in memory: version classification, security types, refusals,
// the authentication answers, SecurityResult and ServerInit, with the server's bad values.

#include "Engine/RFB/Client/RFBAuthResult.h"
#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// A reader that has read the version bytes of `version` ("3.8" gives "RFB 003.008\n"), then has
// `rest` waiting.
struct Handshake : ClientFixture {
    Handshake(int major, int minor, const std::vector<uint8_t>& rest)
        : ClientFixture(versionBytes(major, minor, rest))
    {
    }
    // Both numbers must stay below 1000 to give the fixed 12 bytes: 3 and 889 give "RFB 003.889"
    // and a line feed. The thirteenth place is for the terminator, which is not sent.
    static std::vector<uint8_t> versionBytes(int major, int minor, const std::vector<uint8_t>& rest)
    {
        char text[13];
        std::snprintf(text, sizeof text, "RFB %03d.%03d\n", major, minor);
        Wire w;
        w.text(std::string(text, 12)).raw(rest);
        return w.bytes;
    }
    // Comes before the other handshake calls, because the version decides how they read: a 3.3
    // server sends one 32-bit security type, a 3.8 server a count and a byte for each type.
    YResult readVersion()
    {
        YSmartPtr<YString> version;
        return client->protocolVersionMessage(&version);
    }
    // The flags always go into locals and are copied out where the caller gave a pointer. The
    // types are copied even when the message failed.
    YResult security(std::vector<int32_t>* types, bool* ultra = nullptr, bool* vino = nullptr,
                     bool* vencrypt = nullptr)
    {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        bool u = false, v = false, e = false;
        YResult result = client->securityMessage(list.get(), &u, &v, &e);
        types->clear();
        for (uint64_t i = 0; i < list->count(); ++i)
            types->push_back(YCastPtr<YNumber>(list->objectAtIndex(i))->intValue());
        if (ultra) *ultra = u;
        if (vino) *vino = v;
        if (vencrypt) *vencrypt = e;
        return result;
    }
};

// "<null>" keeps a message that was never set apart from an empty one.
std::string serverMessageText(RFBClient* client)
{
    YSmartPtr<YString> message = client->serverMessage();
    return message ? message->UTF8String() : "<null>";
}

} // namespace

TEST(RFBClientHandshake, ClassifiesTheServerByItsVersion)
{
    {
        // Minor version 889 marks an Apple server: the type, the host system and the encodings are
        // written to the settings.
        Handshake h(3, 889, {});
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.settings->string("serverType"), "apple");
        EXPECT_EQ(h.settings->string("hostOS"), "macosx");
        EXPECT_EQ(h.settings->numbers("supportedEncodings"), (std::vector<int32_t>{1011, 6, 16}));
        EXPECT_FALSE(h.client->isOldProtocol());
    }
    {
        Handshake h(4, 1, {});
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.settings->string("serverType"), "realvnc");
        EXPECT_EQ(h.settings->numbers("supportedEncodings"), (std::vector<int32_t>{7, 16, 6, 8, 5, 4, 2, 1}));
    }
    {
        // An entry marked Apple that now answers as a plain server goes back to automatic.
        Handshake h(3, 8, {});
        // A setting left from an earlier connection, which the version 3.8 must correct.
        h.settings->setString("serverType", "apple");
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.settings->string("serverType"), "serverType.auto");
    }
    {
        Handshake h(3, 3, {});
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_TRUE(h.client->isOldProtocol());
    }
    // Well-formed versions that are too old give -2001, while text that is not an RFB version
    // gives -2000.
    EXPECT_EQ(Handshake(3, 2, {}).readVersion(), -2001);
    EXPECT_EQ(Handshake(2, 9, {}).readVersion(), -2001);
    // Each text is exactly 12 bytes, so it is refused for its form and not for a short stream.
    for (const char* text : {"XFB 003.008\n", "RFB003.008\n ", "HTTP/1.1 200"}) {
        ClientFixture f(Wire().text(text).bytes);
        YSmartPtr<YString> version;
        EXPECT_EQ(f.client->protocolVersionMessage(&version), -2000) << text;
    }
    // Fewer than 12 bytes: the stream's end.
    ClientFixture shortVersion(Wire().text("RFB 003").bytes);
    YSmartPtr<YString> version;
    EXPECT_EQ(shortVersion.client->protocolVersionMessage(&version), kYResultEOF);
}

TEST(RFBClientHandshake, KeepsTheUsableSecurityTypesAndTheirFlags)
{
    std::vector<int32_t> types;
    // The first flag starts as true, so the first block also shows that it is cleared.
    bool ultra = true, vino = false, vencrypt = false;
    {
        // A count of 5 and the types. 5 and 16 are dropped, and the rest keep the server's order.
        Handshake h(3, 8, Wire().u8(5).u8(1).u8(5).u8(16).u8(30).u8(113).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        ASSERT_EQ(h.security(&types, &ultra, &vino, &vencrypt), 0);
        EXPECT_EQ(types, (std::vector<int32_t>{1, 30, 113}));
        EXPECT_FALSE(ultra || vino || vencrypt);
    }
    {
        // 34 needs a key this client does not have: never offered to the session.
        Handshake h(3, 8, Wire().u8(5).u8(17).u8(18).u8(19).u8(34).u8(2).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        ASSERT_EQ(h.security(&types, &ultra, &vino, &vencrypt), 0);
        EXPECT_EQ(types, (std::vector<int32_t>{19, 2}));
        // 17, 18 and 19 raise the three flags between them, but of these only 19 stays in the
        // list, next to 2.
        EXPECT_TRUE(ultra && vino && vencrypt);
        EXPECT_EQ(h.client->performApplePreAuth(), kYResultNotImplemented);
    }
    {
        // A 3.3 server sends its one type as a 32-bit word. 0xFFFFFFFA, which is -6 as a signed
        // number, is turned into type 113 and also raises the first flag, which 113 in a 3.8 list
        // does not.
        Handshake h(3, 3, Wire().u32(0xFFFFFFFA).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        ASSERT_EQ(h.security(&types, &ultra), 0);
        EXPECT_EQ(types, (std::vector<int32_t>{113}));
        EXPECT_TRUE(ultra);
    }
    {
        Handshake h(3, 3, Wire().u32(2).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        ASSERT_EQ(h.security(&types, &ultra), 0);
        EXPECT_EQ(types, (std::vector<int32_t>{2}));
        EXPECT_FALSE(ultra);
    }
    // A 3.3 server leaves no other type to choose, so one that cannot be used fails the message
    // instead of giving an empty list.
    Handshake unknown(3, 3, Wire().u32(7).bytes);
    ASSERT_EQ(unknown.readVersion(), 0);
    EXPECT_EQ(unknown.security(&types), kYResultFail);
}

TEST(RFBClientHandshake, RefusalsBeforeAuthentication)
{
    std::vector<int32_t> types;
    const std::string management = "Management application is open.";
    {
        // A count of 0 is a refusal, followed by a 32-bit length and the reason. This particular
        // text gets a code of its own, and no server message is kept for it.
        Handshake h(3, 8, Wire().u8(0).u32(uint32_t(management.size())).text(management).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.security(&types), -2002);
        EXPECT_EQ(serverMessageText(h.client.get()), "<null>");
    }
    {
        LogCapture log;
        // In version 3.3 the refusal is a 32-bit 0 where 3.8 has a zero byte; the length and the
        // reason after it have the same form.
        Handshake h(3, 3, Wire().u32(0).u32(14).text("Too many tries").bytes);
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.security(&types), -2003);
        EXPECT_EQ(serverMessageText(h.client.get()), "Too many tries");
        EXPECT_TRUE(log.contains("RFBClient", kYLogLevelInfo,
                                 "(INIT) authentication error message = \"Too many tries\"."));
    }
    {
        // A reason of 4 GiB announced: read only up to the stream's end, nothing of that size made.
        Handshake h(3, 8, Wire().u8(0).u32(0xFFFFFFFF).text("short").bytes);
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.security(&types), kYResultEOF);
        EXPECT_LE(h.client->source()->bufferCapacity(), 2 * uint64_t(RFBClient::kMaximumTextLength));
    }
    {
        // A reason longer than the cap is cut, and the rest is read so the stream stays aligned.
        std::string reason(RFBClient::kMaximumTextLength + 1000, 'r');
        LogCapture log;
        Handshake h(3, 8, Wire().u8(0).u32(uint32_t(reason.size())).text(reason).u8(0x5A).bytes);
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.security(&types), -2003);
        // The log line shows the first 512 bytes only.
        EXPECT_TRUE(log.contains("RFBClient", kYLogLevelInfo, "\"" + std::string(512, 'r') + "\"."));
        // The shortening to 512 bytes is for the log alone; the stored message is as long as the
        // cap allows.
        EXPECT_EQ(serverMessageText(h.client.get()).size(), RFBClient::kMaximumTextLength);
        uint8_t next = 0;
        // The byte after the reason is the next one read, so the 1000 bytes beyond the cap were
        // dropped from the stream as well.
        ASSERT_EQ(h.client->source()->readExactly(&next, 1), 0);
        EXPECT_EQ(next, 0x5A);
    }
}

TEST(RFBClientHandshake, SecurityResultReadsAReasonOnlyFromVersion38Servers)
{
    struct Case {
        int minor;
        uint64_t remaining;
        std::string message;
    };
    // With 3.7 and 3.889 the reason stays unread: 4 bytes of length and 12 of text make the 16
    // remaining. 889 is above 8 as a number, so comparing the minor version with 8 alone would
    // read a reason that an Apple server is not expected to send.
    const Case cases[] = {{8, 0, "bad password"}, {7, 16, "<null>"}, {889, 16, "<null>"}};
    for (const Case& c : cases) {
        Handshake h(3, c.minor, Wire().u32(1).u32(12).text("bad password").bytes);
        ASSERT_EQ(h.readVersion(), 0);
        YResult mapped = 0;
        // Two results: the returned one tells whether the message could be read, and mapped holds
        // the server's verdict. A refused password is therefore a successful call.
        ASSERT_EQ(h.client->securityResultMessage(&mapped), 0);
        EXPECT_EQ(mapped, -2050);
        EXPECT_EQ(serverMessageText(h.client.get()), c.message) << c.minor;
        EXPECT_EQ(h.remaining(), c.remaining) << c.minor;
    }
    Handshake ok(3, 8, Wire().u32(0).bytes);
    ASSERT_EQ(ok.readVersion(), 0);
    // Starts at a value the server's 0 must replace.
    YResult mapped = -1;
    ASSERT_EQ(ok.client->securityResultMessage(&mapped), 0);
    EXPECT_EQ(mapped, 0);
}

TEST(RFBClientHandshake, MapsSecurityResultWords)
{
    // The last two words have no entry of their own and fall back to -2050, the code of word 1.
    const std::pair<uint32_t, YResult> table[] = {
        {0, 0},     {1, -2050},       {2, -2051}, {0x1000000, -2053}, {0x170040, -2054}, {0xFFFFFFFF, -2058},
        {3, -2050}, {0x170041, -2050}};
    for (const auto& [value, code] : table)
        EXPECT_EQ(RFBAuthResult::codeFromVNCCode(value), code) << value;
}

TEST(RFBClientHandshake, VncAuthenticationAnswersWithDESOfTheFirstEightPasswordBytes)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 16 bytes are two DES blocks, each encrypted on its own.
    std::vector<uint8_t> challenge = patternBytes(16, 3);
    // The answer of a DES the other side computes (key bytes bit-reversed: the VNC convention).
    const std::string script = "import sys, warnings\n"
                               "warnings.simplefilter(\"ignore\")\n"
                               "try:\n"
                               "    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES\n"
                               "except ImportError:\n"
                               "    from cryptography.hazmat.primitives.ciphers.algorithms import TripleDES\n"
                               "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
                               "data = open(sys.argv[1], \"rb\").read()\n"
                               "key = bytes(int(format(b, \"08b\")[::-1], 2) for b in data[:8])\n"
                               "e = Cipher(TripleDES(key * 3), modes.ECB()).encryptor()\n"
                               "print(e.update(data[8:24]).hex())\n";
    struct Case {
        const char* password;
        // The password cut or zero-filled to 8 bytes: "abc" gains five zeros, "0123456789" loses
        // its 8 and 9.
        std::vector<uint8_t> key;
    };
    const Case cases[] = {{"abc", {'a', 'b', 'c', 0, 0, 0, 0, 0}},
                          {"0123456789", {'0', '1', '2', '3', '4', '5', '6', '7'}}};
    for (const Case& c : cases) {
        Handshake h(3, 8, challenge);
        ASSERT_EQ(h.readVersion(), 0);
        ASSERT_EQ(h.client->performVncAuthentication(YString::stringWithUTF8String(c.password).get()), 0);
        // The script takes the first 8 bytes as the key and the next 16 as the challenge. It uses
        // TripleDES with the same key three times, which is the same as single DES.
        std::vector<uint8_t> input = c.key;
        input.insert(input.end(), challenge.begin(), challenge.end());
        // This is the answer alone: reading the server's version has sent nothing.
        std::vector<uint8_t> answer = h.written();
        EXPECT_EQ(hex(answer.data(), answer.size()), trimmed(runPython(script, input))) << c.password;
    }
    Handshake none(3, 8, challenge);
    ASSERT_EQ(none.readVersion(), 0);
    // A missing password fails before the challenge is read, so all its 16 bytes remain.
    EXPECT_EQ(none.client->performVncAuthentication(nullptr), kYResultFail);
    EXPECT_EQ(none.remaining(), 16u);
}

TEST(RFBClientHandshake, PlainCredentialsAreLengthsThenBytes)
{
    Handshake h(3, 8, {});
    ASSERT_EQ(h.client->sendPlainCredentials(YString::stringWithUTF8String("jürg").get(),
                                             YString::stringWithUTF8String("pw").get()),
              0);
    // Lengths count UTF-8 bytes, not characters: "jürg" has four letters and five bytes. Both
    // lengths come before both texts.
    EXPECT_EQ(h.written(), Wire().u32(5).u32(2).text("jürg").text("pw").bytes);
    Handshake empty(3, 8, {});
    // Null credentials are sent as empty ones, two zero lengths, and are no error.
    ASSERT_EQ(empty.client->sendPlainCredentials(nullptr, nullptr), 0);
    EXPECT_EQ(empty.written(), Wire().u32(0).u32(0).bytes);
}

TEST(RFBClientHandshake, AppleDiffieHellmanRefusesUnsafeServerValues)
{
    // A 1024-bit odd "prime" is enough for the checks, which come before any arithmetic.
    std::vector<uint8_t> prime(128, 0xFF);
    std::vector<uint8_t> even = prime;
    even.back() = 0xFE;
    // The numbers are big-endian, so the last byte decides: it makes 1 and 5 out of zeros, and p -
    // 1 out of the prime's 0xFF bytes.
    std::vector<uint8_t> one(128, 0), pMinusOne = prime, good(128, 0);
    one.back() = 1;
    pMinusOne.back() = 0xFE;
    good.back() = 5;
    struct Case {
        const char* what;
        Wire wire;
    };
    // Each message is the generator 2, the length L in bytes, the prime and the server's value. A
    // server value of 1 gives 1 to any power, and p - 1 gives only 1 or p - 1, so the shared
    // secret would hardly depend on the client's private number. A valid value lies strictly
    // between them.
    const Case cases[] = {
        {"L = 1", Wire().u16(2).u16(1).u8(7).u8(3)},
        {"even prime", Wire().u16(2).u16(128).raw(even).raw(good)},
        {"server value 1", Wire().u16(2).u16(128).raw(prime).raw(one)},
        {"server value p - 1", Wire().u16(2).u16(128).raw(prime).raw(pMinusOne)},
        {"server value p", Wire().u16(2).u16(128).raw(prime).raw(prime)},
    };
    for (const Case& c : cases) {
        Handshake h(3, 889, c.wire.bytes);
        ASSERT_EQ(h.readVersion(), 0);
        EXPECT_EQ(h.client->performAppleDHAuthentication(YString::stringWithUTF8String("u").get(),
                                                         YString::stringWithUTF8String("p").get()),
                  kYResultFail)
            << c.what;
        // No user name or password may leave in any form once a value is refused.
        EXPECT_TRUE(h.written().empty()) << c.what;
        EXPECT_EQ(h.client->eventCryptor(), nullptr) << c.what;
    }
}

// ServerInit ----------------------------------------------------------------------------------

namespace {

// The Apple extended name block: marker, reserved, flags, the command set, the name.
std::vector<uint8_t> extendedBlock(uint32_t flags, std::initializer_list<int> commands,
                                   const std::string& name)
{
    // The block takes 1 + 1 + 4 + 16 bytes, then the name and its zero: 24 bytes for a name of one
    // letter.
    Wire w;
    w.u8(0).u8(0).u32(flags);
    uint8_t set[16] = {};
    // Command n is bit n % 8, counted from the highest, of byte n / 8: command 20 is 0x08 in byte
    // 2, command 11 is 0x10 in byte 1.
    for (int n : commands)
        set[n / 8] |= uint8_t(0x80 >> (n % 8));
    w.raw(std::vector<uint8_t>(set, set + 16)).text(name).u8(0);
    return w.bytes;
}

// Always 2 + 2 + 4 + 4 + 64 = 76 bytes. The user must not be longer than 64, or the unsigned
// subtraction for the fill would wrap.
std::vector<uint8_t> sessionInfo(uint32_t allowed, const std::string& user)
{
    Wire w;
    w.u16(0).u16(1).u32(allowed).u32(0).text(user).fill(64 - user.size(), 0);
    return w.bytes;
}

struct InitResult {
    YResult result;
    bool select = false;
    std::string user;
    bool inUse = false;
};

// The user stays an empty string when the message gives none, so a test need not handle null.
InitResult readInit(ClientFixture& f)
{
    InitResult r;
    YSmartPtr<YString> user;
    r.result = f.client->serverInitMessage(&r.select, &user, &r.inUse);
    if (user) r.user = user->UTF8String();
    return r;
}

} // namespace

TEST(RFBClientServerInit, SizesTheFramebufferAndReadsThePlainName)
{
    // The byte 0x77 behind the name must be the one left over, which shows that the name was read
    // to its exact length.
    ClientFixture f(serverInit(640, 480, Wire().text("desk").bytes).u8(0x77).bytes);
    InitResult r = readInit(f);
    ASSERT_EQ(r.result, 0);
    EXPECT_FALSE(r.select);
    EXPECT_EQ(f.framebuffer->size().width, 640);
    EXPECT_EQ(f.framebuffer->size().height, 480);
    EXPECT_EQ(f.renderer->desktopRect().width, 640);
    EXPECT_EQ(f.layer->contentRect().height, 480);
    EXPECT_EQ(f.client->pixelFormat().redShift, 16);
    EXPECT_EQ(f.remaining(), 1u);
}

TEST(RFBClientServerInit, BadSizesAndNameBlocks)
{
    {
        // Width 0 fails before the name is read.
        ClientFixture f(serverInit(0, 480, Wire().text("desk").bytes).bytes);
        // The 4 bytes remaining below are the name "desk".
        EXPECT_EQ(readInit(f).result, -2007);
        EXPECT_EQ(f.remaining(), 4u);
    }
    {
        // A name of length 0 is allowed and is not taken for an extended block.
        ClientFixture f(serverInit(10, 10, {}).u8(0x77).bytes);
        EXPECT_EQ(readInit(f).result, 0);
        EXPECT_EQ(f.remaining(), 1u);
    }
    {
        // Marker 0 but too short to hold flags and commands.
        ClientFixture f(serverInit(10, 10, Wire().u8(0).u8(0).u32(4).fill(10, 0).bytes).bytes);
        // The block has 16 bytes, while marker, reserved byte, flags and command set take 22.
        EXPECT_EQ(readInit(f).result, -2007);
    }
    {
        ClientFixture f(serverInit(10, 10, {}).bytes);
        // Cuts off the name length, the last field when the name is empty, so that the next line
        // can announce 4 GiB in its place.
        f.bytes.resize(f.bytes.size() - 4);
        ClientFixture g(Wire().raw(f.bytes).u32(0xFFFFFFFF).text("x").bytes);
        EXPECT_EQ(readInit(g).result, kYResultEOF);
        EXPECT_LE(g.client->source()->bufferCapacity(), 2 * uint64_t(RFBClient::kMaximumTextLength));
    }
}

TEST(RFBClientServerInit, AppleExtendedBlock)
{
    {
        // Flag 0x4 asks for session selection, so the 76 bytes of session information follow the
        // block; flag 0x2 in a later case does not.
        std::vector<uint8_t> block = extendedBlock(0x00000005, {20, 11}, "mac");
        ClientFixture f(serverInit(10, 10, block).raw(sessionInfo(1, "anna")).bytes);
        InitResult r = readInit(f);
        ASSERT_EQ(r.result, 0);
        EXPECT_TRUE(r.select);
        EXPECT_EQ(r.user, "anna");
        EXPECT_TRUE(r.inUse);
        EXPECT_TRUE(f.settings->flag("apple.displayTypeSupported"));
        EXPECT_FALSE(f.settings->flag("apple.appleServer10_4"));
        EXPECT_TRUE(f.client->isObserveOnly());
        EXPECT_TRUE(f.client->isCommandSupported(20));
        // Guards the bit order: command 11 is bit 0x10 of byte 1, which would be read as 12 if
        // bits were counted from the lowest.
        EXPECT_FALSE(f.client->isCommandSupported(12));
        EXPECT_EQ(f.remaining(), 0u);
    }
    {
        // Differs from the block before in its flags, its commands (neither 20 nor 11) and its
        // allowed word. The display type setting is now off and the appleServer10_4 one on.
        ClientFixture f(
            serverInit(10, 10, extendedBlock(0x00000004, {1, 2}, "")).raw(sessionInfo(2, "bo")).bytes);
        InitResult r = readInit(f);
        ASSERT_EQ(r.result, 0);
        EXPECT_FALSE(r.inUse);
        EXPECT_FALSE(f.settings->flag("apple.displayTypeSupported"));
        EXPECT_TRUE(f.settings->flag("apple.appleServer10_4"));
    }
    {
        // When a session has to be selected, an allowed word of 0 fails the message.
        ClientFixture f(serverInit(10, 10, extendedBlock(4, {}, "x")).raw(sessionInfo(0, "c")).bytes);
        EXPECT_EQ(readInit(f).result, -2007);
    }
    {
        // Without session selection nothing follows the block.
        ClientFixture f(serverInit(10, 10, extendedBlock(2, {11}, "x")).raw(sessionInfo(1, "c")).bytes);
        InitResult r = readInit(f);
        ASSERT_EQ(r.result, 0);
        EXPECT_FALSE(r.select);
        // The whole session information, 76 bytes, is left for whoever reads next.
        EXPECT_EQ(f.remaining(), 76u);
    }
    {
        // A name that starts with a non-zero byte never reads session information.
        std::vector<uint8_t> name = extendedBlock(4, {}, "x");
        // Everything but the marker stays as it was, including flag 0x4, so the first byte alone
        // decides that this is a plain name.
        name[0] = 'N';
        ClientFixture f(serverInit(10, 10, name).raw(sessionInfo(1, "c")).bytes);
        InitResult r = readInit(f);
        ASSERT_EQ(r.result, 0);
        EXPECT_FALSE(r.select);
        EXPECT_EQ(f.remaining(), 76u);
    }
}

TEST(RFBClientServerInit, SessionSelectAnswerOfAnyLength)
{
    // 80 is the full answer, 4 bytes and the 76 of the session information; 90 is longer, 10 ends
    // inside it, and 0 has nothing.
    for (uint16_t length : {80, 90, 10, 0}) {
        Wire payload;
        payload.u16(0).u8(3).u8(0).raw(sessionInfo(1, "dora"));
        // Cuts the payload to the length or fills it up with 0xAB.
        payload.bytes.resize(length, 0xAB);
        ClientFixture f(Wire().u16(length).raw(payload.bytes).u8(0x42).bytes);
        int32_t status = -1;
        ASSERT_EQ(f.client->processSessionSelectAckMessage(&status), 0) << length;
        // The status is the third byte, so a shorter answer leaves it at 0 and is still accepted.
        EXPECT_EQ(status, length >= 3 ? 3 : 0) << length;
        // The announced length alone decides how much is consumed: the byte 0x42 is left in each
        // case.
        EXPECT_EQ(f.remaining(), 1u) << length;
    }
}
