// The algorithms offered and the line that names a server's outdated ones: against sshd limited
// to the legacy set (the key exchange fails, naming exactly what the server offers of each kind
// with nothing in common), and against a default sshd (every algorithm agreed is one of ours).

#include "ZoduDideruz/SSH/YSSHAlgorithms.h"

#include "ZoduDideruz/SSH/SSHTestSession.h"
#include "ZoduDideruz/SSH/YSSHSession.h"

#include <libssh2.h>

#include <fstream>

using namespace halvane::test::ssh;

namespace {

bool algorithmsTestListed(const char* list, const std::string& name)
{
    const std::string text = std::string(",") + list + ",";
    return text.find("," + name + ",") != std::string::npos;
}

class YSSHAlgorithmsTest : public SSHServerSuite {};

} // namespace

TEST_F(YSSHAlgorithmsTest, DefaultServerAgreesOnAlgorithmsOfOurLists)
{
    YSmartPtr<YSSHSession> session = connectSession(server());
    ASSERT_TRUE(session);
    const struct {
        int method;
        const char* ours;
    } kinds[] = {
        {LIBSSH2_METHOD_KEX, YSSHAlgorithms::keyExchange()}, {LIBSSH2_METHOD_HOSTKEY, YSSHAlgorithms::hostKey()},
        {LIBSSH2_METHOD_CRYPT_CS, YSSHAlgorithms::cipher()}, {LIBSSH2_METHOD_CRYPT_SC, YSSHAlgorithms::cipher()},
        {LIBSSH2_METHOD_MAC_CS, YSSHAlgorithms::mac()},      {LIBSSH2_METHOD_MAC_SC, YSSHAlgorithms::mac()},
    };
    for (const auto& kind : kinds) {
        const char* agreed = libssh2_session_methods(session->handle(), kind.method);
        ASSERT_TRUE(agreed) << kind.method;
        EXPECT_TRUE(algorithmsTestListed(kind.ours, agreed)) << agreed;
    }
    EXPECT_FALSE(session->algorithmRefusal());
}

TEST(YSSHAlgorithmsLegacyServer, KeyExchangeFailsNamingWhatTheServerOffers)
{
    HALVANE_REQUIRE_TOOL("/usr/sbin/sshd");
    HALVANE_REQUIRE_TOOL("ssh-keygen");
    SSHServer sshd;
    ASSERT_EQ(sshd.start(), "");
    ASSERT_EQ(shell("ssh-keygen -q -t rsa -b 2048 -N '' -C legacy -f '" + sshd.path("host_rsa") + "' && echo ok"),
              "ok\n");
    const std::string safe = "KexAlgorithms curve25519-sha256\nHostKeyAlgorithms ssh-ed25519\n"
                             "Ciphers aes128-ctr\nMACs hmac-sha2-256\n";
    const struct {
        const char* name;
        std::string config;
        std::string line;
    } cases[] = {
        {"the whole legacy set",
         "KexAlgorithms diffie-hellman-group1-sha1,diffie-hellman-group14-sha1\nHostKeyAlgorithms ssh-rsa\n"
         "Ciphers 3des-cbc,aes128-cbc\nMACs hmac-sha1\n",
         "The SSH server offers only algorithms that are no longer considered safe: key exchange "
         "diffie-hellman-group1-sha1, diffie-hellman-group14-sha1; host key ssh-rsa; cipher 3des-cbc, aes128-cbc; "
         "MAC hmac-sha1."},
        {"only its ciphers", "Ciphers 3des-cbc\n" + safe,
         "The SSH server offers only algorithms that are no longer considered safe: cipher 3des-cbc."},
        {"only its MACs", "MACs hmac-sha1,hmac-md5\n" + safe,
         "The SSH server offers only algorithms that are no longer considered safe: MAC hmac-sha1, hmac-md5."},
    };
    const std::string base = readFile(sshd.path("sshd_config"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first value of a keyword is the one sshd takes.
        std::ofstream(sshd.path("sshd_config")) << c.config << "HostKey " << sshd.path("host_rsa") << "\n" << base;
        ASSERT_EQ(sshd.restart(), "");
        YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(1);
        YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), sshd.port());
        ASSERT_TRUE(socket && socket->connectWithTimeout(endpoint.get(), 10) == kYResultOK);
        YSmartPtr<YSSHSession> session = YSSHSession::sessionWithSocket(socket.get());
        ASSERT_TRUE(session);
        session->setBlocking(true);
        session->setTimeout(30);
        EXPECT_EQ(session->handshake(), kYResultSSHKeyExchangeFailed);
        YSmartPtr<YString> refusal = session->algorithmRefusal();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(std::string(refusal->UTF8String()), c.line);
    }
}

TEST(YSSHAlgorithms, RefusalNamesOnlyTheKindsWithNothingInCommon)
{
    auto offerOf = [](const std::vector<std::string>& lists) {
        std::vector<uint8_t> payload = {20};
        payload.resize(17, 0);
        for (size_t i = 0; i < 10; ++i) {
            const std::string list = i < lists.size() ? lists[i] : "";
            for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(uint8_t(list.size() >> shift));
            payload.insert(payload.end(), list.begin(), list.end());
        }
        payload.insert(payload.end(), 4, 0);
        const std::string line = "SSH-2.0-x\r\n";
        std::vector<uint8_t> bytes(line.begin(), line.end());
        const uint32_t length = uint32_t(payload.size() + 1);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(length >> shift));
        bytes.push_back(4);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *YSSHServerOffer::parse(bytes.data(), bytes.size());
    };
    const std::string prefix = "The SSH server offers only algorithms that are no longer considered safe: ";
    const struct {
        std::vector<std::string> lists;
        std::string line;
    } cases[] = {
        {{"curve25519-sha256", "ssh-ed25519", "aes128-ctr", "aes256-ctr", "hmac-sha2-256", "hmac-sha2-512"}, ""},
        // One direction alone without a cipher in common is named; a list the server left empty too.
        {{"curve25519-sha256", "ssh-ed25519", "aes128-ctr", "arcfour", "hmac-sha2-256", ""},
         prefix + "cipher arcfour; MAC none."},
        {{"diffie-hellman-group-exchange-sha1", "ssh-dss", "aes128-cbc", "aes128-cbc", "hmac-md5", "hmac-md5"},
         prefix + "key exchange diffie-hellman-group-exchange-sha1; host key ssh-dss; cipher aes128-cbc; MAC hmac-md5."},
    };
    for (const auto& c : cases) EXPECT_EQ(YSSHAlgorithms::refusal(offerOf(c.lists)), c.line);
}
