// The server's first key-exchange message: read from what a real sshd sends (its lists checked
// against `sshd -T`, the server's own account of its configuration), and refused whole when the
// bytes are cut short or malformed.

#include "ZoduDideruz/SSH/YSSHServerOffer.h"

#include "ZoduDideruz/SSH/SSHTestSession.h"

#include <poll.h>
#include <sys/socket.h>

#include <sstream>

using namespace halvane::test::ssh;

namespace {

// Splits the value into four bytes, most significant first, the order SSH uses for its lengths:
// 300 is 0x12C and becomes 0, 0, 1, 0x2C.
std::vector<uint8_t> offerU32(uint32_t value)
{
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// An identification line and a KEXINIT packet with the lists given (the other four empty).
std::vector<uint8_t> offerBytes(const std::vector<std::string>& lists, uint8_t message = 20, uint8_t padding = 4)
{
    // The payload opens with the message number, 20 for KEXINIT. The resize to 17 then adds the 16
    // cookie bytes, for which any value will do.
    std::vector<uint8_t> payload = {message};
    payload.resize(17, 0xAB);
    // A KEXINIT carries exactly ten name lists, each a length and its text. A list the caller left
    // out is written with length 0, so the fields behind it keep their place.
    for (size_t i = 0; i < 10; ++i) {
        const std::string list = i < lists.size() ? lists[i] : "";
        std::vector<uint8_t> size = offerU32(uint32_t(list.size()));
        payload.insert(payload.end(), size.begin(), size.end());
        payload.insert(payload.end(), list.begin(), list.end());
    }
    payload.insert(payload.end(), {0, 0, 0, 0, 0});
    const std::string line = "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n";
    std::vector<uint8_t> bytes(line.begin(), line.end());
    // The length field counts the padding-length byte, the payload and the padding, but not its
    // own four bytes. With no lists given the payload is 17 + 40 + 5 = 62 bytes, and four bytes of
    // padding make the field 67.
    std::vector<uint8_t> length = offerU32(uint32_t(1 + payload.size() + padding));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.push_back(padding);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), padding, 0);
    return bytes;
}

// Cuts at the commas: "a,b" gives two names, and an empty text gives none rather than one empty
// name.
std::vector<std::string> offerSplit(const std::string& list)
{
    std::vector<std::string> names;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

// Six different lists in the order the packet carries them. The two directions differ for cipher
// and MAC, so an accessor that read the neighbouring list would fail the first test.
const std::vector<std::string> kOfferLists = {"curve25519-sha256,diffie-hellman-group1-sha1", "ssh-ed25519",
                                              "aes128-ctr", "aes256-ctr,3des-cbc", "hmac-sha2-256",
                                              "hmac-sha1"};

// Only the test against a running sshd needs the fixture; the other two build their bytes
// themselves.
class YSSHServerOfferTest : public SSHServerSuite {};

} // namespace

TEST(YSSHServerOffer, ReadsEveryListOfAWholePacket)
{
    std::vector<uint8_t> bytes = offerBytes(kOfferLists);
    // Lines before the identification are allowed; so is a bare LF.
    const std::string before = "Welcome\nto the test\r\n";
    bytes.insert(bytes.begin(), before.begin(), before.end());
    const std::optional<YSSHServerOffer> offer = YSSHServerOffer::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->keyExchange(), (YSSHServerOffer::Names{"curve25519-sha256", "diffie-hellman-group1-sha1"}));
    EXPECT_EQ(offer->hostKey(), (YSSHServerOffer::Names{"ssh-ed25519"}));
    EXPECT_EQ(offer->cipherToServer(), (YSSHServerOffer::Names{"aes128-ctr"}));
    EXPECT_EQ(offer->cipherToClient(), (YSSHServerOffer::Names{"aes256-ctr", "3des-cbc"}));
    EXPECT_EQ(offer->macToServer(), (YSSHServerOffer::Names{"hmac-sha2-256"}));
    EXPECT_EQ(offer->macToClient(), (YSSHServerOffer::Names{"hmac-sha1"}));
}

TEST(YSSHServerOffer, RefusesCutShortAndMalformedBytes)
{
    const std::vector<uint8_t> whole = offerBytes(kOfferLists);
    // The uncut bytes have to parse first, or the refusals below would prove nothing about the
    // cutting.
    const std::optional<YSSHServerOffer> wholeOffer = YSSHServerOffer::parse(whole.data(), whole.size());
    ASSERT_TRUE(wholeOffer);
    for (size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly that length, so that a read past it is the sanitizer's to see.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(length));
        EXPECT_FALSE(YSSHServerOffer::parse(cut.data(), cut.size())) << length;
    }
    std::vector<uint8_t> tooLong = whole;
    // The identification line is 32 bytes long with its CR LF, so the packet's length field starts
    // at offset 32 and its padding-length byte is at 36.
    const size_t lengthAt = 32;
    tooLong[lengthAt] = 0x7F;
    std::vector<uint8_t> bigPadding = whole;
    // By its length field the packet is 1 + 168 + 4 = 173 bytes long, less than the 255 bytes of
    // padding claimed here.
    bigPadding[lengthAt + 4] = 0xFF;
    std::vector<uint8_t> noIdentification(whole.begin() + 32, whole.end());
    // A complete valid offer follows the long line, so only the length of that line can cause the
    // refusal.
    std::vector<uint8_t> longLine(2000, 'x');
    longLine.push_back('\n');
    longLine.insert(longLine.end(), whole.begin(), whole.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another first message", offerBytes(kOfferLists, 21)},
        {"an empty name", offerBytes({"curve25519-sha256,,x"})},
        {"a trailing comma", offerBytes({"curve25519-sha256,"})},
        {"a control byte in a name", offerBytes({std::string("curve\x01", 6)})},
        {"a byte past ASCII in a name", offerBytes({"curve\xC3\xA9"})},
        {"a packet longer than the protocol allows", tooLong},
        {"padding longer than the packet", bigPadding},
        {"no identification line", noIdentification},
        {"a line past the length a line may have", longLine},
    };
    for (const auto& c : cases) EXPECT_FALSE(YSSHServerOffer::parse(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_FALSE(YSSHServerOffer::parse(nullptr, 0));
}

TEST_F(YSSHServerOfferTest, ReadsWhatARealServerOffers)
{
    YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(1);
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), server().port());
    ASSERT_TRUE(socket && socket->connectWithTimeout(endpoint.get(), 10) == kYResultOK);
    const std::string hello = "SSH-2.0-HalvaneTest\r\n";
    ASSERT_EQ(::send(socket->descriptor(), hello.data(), hello.size(), MSG_NOSIGNAL), ssize_t(hello.size()));
    std::vector<uint8_t> received;
    std::optional<YSSHServerOffer> offer;
    // parse gives nothing until the whole message is there, so each round appends what came and
    // parses everything again from the start. The length limit ends the loop if the bytes never
    // parse.
    while (!offer && received.size() < YSSHServerOffer::kMaximumLength) {
        pollfd ready{socket->descriptor(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the server sent no whole key-exchange message";
        uint8_t buffer[4096];
        const ssize_t got = ::recv(socket->descriptor(), buffer, sizeof buffer, 0);
        ASSERT_GT(got, 0);
        received.insert(received.end(), buffer, buffer + got);
        offer = YSSHServerOffer::parse(received.data(), received.size());
    }
    ASSERT_TRUE(offer);
    const std::string settings = shell("/usr/sbin/sshd -T -f '" + server().path("sshd_config") + "' 2>&1");
    auto setting = [&](const std::string& key) {
        // The newline in front ties the key to the start of a line, so "macs" cannot match inside
        // another setting. For "\nciphers aes128-ctr" found at 0, the value starts at 0 + 7 + 2 =
        // 9.
        const size_t at = settings.find("\n" + key + " ");
        const size_t start = at + key.size() + 2;
        return at == std::string::npos ? std::vector<std::string>{}
                                       : offerSplit(settings.substr(start, settings.find('\n', start) - start));
    };
    // The server adds its protocol extension markers behind its key exchange list.
    const std::vector<std::string> kex = setting("kexalgorithms");
    // A setting that was not found gives an empty list, and the prefix comparison below would then
    // pass without comparing anything.
    ASSERT_FALSE(kex.empty()) << settings;
    ASSERT_GE(offer->keyExchange().size(), kex.size());
    EXPECT_EQ(std::vector<std::string>(offer->keyExchange().begin(), offer->keyExchange().begin() + long(kex.size())),
              kex);
    EXPECT_EQ(offer->hostKey(), (std::vector<std::string>{"ssh-ed25519"}));
    EXPECT_EQ(offer->cipherToServer(), setting("ciphers"));
    EXPECT_EQ(offer->cipherToClient(), setting("ciphers"));
    EXPECT_EQ(offer->macToServer(), setting("macs"));
    EXPECT_EQ(offer->macToClient(), setting("macs"));
}
