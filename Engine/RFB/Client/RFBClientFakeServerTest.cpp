// The Apple Diffie-Hellman and MS-Logon II exchanges against fake servers in Python, which take
// the credentials apart with their own big numbers, AES and DES and say whether they match; and a
// silent server whose blocked read only cancel ends.

#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace halvane::test;

namespace {

constexpr double kBound = 20.0;

// Passes writes on and keeps the length of each.
class CountingOutputStream : public YOutputStream {
public:
    explicit CountingOutputStream(YOutputStream* inner) : inner_(inner) {}
    YClassName className() const override { return "CountingOutputStream"; }
    YResult write(const void* bytes, uint64_t length) override
    {
        writes.push_back(length);
        return inner_->write(bytes, length);
    }
    std::vector<uint64_t> writes;

private:
    YSmartPtr<YOutputStream> inner_;
};

// The fake server as a child process: its port, then its verdict line.
struct FakeServer {
    FakeServer(const std::string& kind, const std::string& user, const std::string& password)
    {
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_fake_server.py").string();
        std::string command =
            "timeout 30 /usr/bin/python3 " + script + " " + kind + " '" + user + "' '" + password + "'";
        pipe = popen(command.c_str(), "r");
        char line[256] = {};
        if (pipe && std::fgets(line, sizeof line, pipe)) std::sscanf(line, "PORT %d", &port);
    }
    ~FakeServer()
    {
        if (pipe) pclose(pipe);
    }
    std::string verdict()
    {
        std::string out;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe))
            out += line;
        return trimmed(out);
    }

    FILE* pipe = nullptr;
    int port = 0;
};

struct FakeSession : ClientFixture {
    explicit FakeSession(int port) : ClientFixture({})
    {
        socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        YSmartPtr<YSocketEndpoint> endpoint =
            YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
        EXPECT_EQ(socket->connectWithTimeout(endpoint.get(), kBound), 0);
        YSmartPtr<YSocketInputStream> input = YSocketInputStream::streamWithSocket(socket.get());
        input->setTimeout(kBound);
        YSmartPtr<YSocketOutputStream> output = YSocketOutputStream::streamWithSocket(socket.get());
        counting = YMake<CountingOutputStream>(output.get());
        client->attachStreams(input.get(), counting.get());
    }
    std::vector<int32_t> securityTypes(bool* ultra)
    {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        bool vino = false, vencrypt = false;
        EXPECT_EQ(client->securityMessage(list.get(), ultra, &vino, &vencrypt), 0);
        std::vector<int32_t> types;
        for (uint64_t i = 0; i < list->count(); ++i)
            types.push_back(YCastPtr<YNumber>(list->objectAtIndex(i))->intValue());
        return types;
    }

    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<CountingOutputStream> counting;
};

std::string hexOf(const std::string& text)
{
    return hex(text.data(), text.size());
}

} // namespace

TEST(RFBClientFakeServer, AppleDiffieHellman)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        uint8_t type;
        std::string user, password, typed;
    };
    // Types 31 and 32 use the same exchange with the session's own user name and no password.
    const Case cases[] = {{30, "anna", "s3cr\xC3\xA9t", "s3cr\xC3\xA9t"},
                          {31, "halvane-user", "", ""},
                          {30, "anna", "right", "wrong"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.typed);
        FakeServer server("apple", c.user, c.password);
        ASSERT_GT(server.port, 0);
        FakeSession session(server.port);
        YSmartPtr<YString> version;
        ASSERT_EQ(session.client->protocolVersionMessage(&version), 0);
        EXPECT_EQ(session.settings->string("serverType"), "apple");
        ASSERT_EQ(session.client->dest()->sendProtocolVersionMessage(3, 889), 0);
        bool ultra = false;
        EXPECT_EQ(session.securityTypes(&ultra), (std::vector<int32_t>{30, 31, 32}));
        ASSERT_EQ(session.client->dest()->sendSecurityMessage(c.type), 0);
        session.counting->writes.clear();
        ASSERT_EQ(session.client->performAppleDHAuthentication(
                      YString::stringWithUTF8String(c.user.c_str()).get(),
                      YString::stringWithUTF8String(c.typed.c_str()).get()),
                  0);
        // One response of 128 + L bytes in one write.
        EXPECT_EQ(session.counting->writes, (std::vector<uint64_t>{256}));
        EXPECT_NE(session.client->eventCryptor(), nullptr);
        YResult mapped = -1;
        ASSERT_EQ(session.client->securityResultMessage(&mapped), 0);
        bool right = c.password == c.typed;
        // A 3.889 server sends no reason after a failure, and none is read.
        EXPECT_EQ(mapped, right ? 0 : -2050);
        EXPECT_EQ(server.verdict(), std::string("RESULT ") + (right ? "ok" : "mismatch") +
                                        " type=" + std::to_string(c.type) + " user=" + hexOf(c.user) +
                                        " password=" + hexOf(c.typed) + " bytes=256");
    }
}

TEST(RFBClientFakeServer, MSLogonII)
{
    HALVANE_REQUIRE_TOOL("python3");
    FakeServer server("mslogon", "DOMAIN\\bob", "pa55w0rd-longer-than-eight");
    ASSERT_GT(server.port, 0);
    FakeSession session(server.port);
    YSmartPtr<YString> version;
    ASSERT_EQ(session.client->protocolVersionMessage(&version), 0);
    ASSERT_EQ(session.client->dest()->sendProtocolVersionMessage(3, 3), 0);
    bool ultra = false;
    EXPECT_EQ(session.securityTypes(&ultra), (std::vector<int32_t>{113}));
    EXPECT_TRUE(ultra);
    session.counting->writes.clear();
    ASSERT_EQ(session.client->performMSLogonIIAuthentication(
                  YString::stringWithUTF8String("DOMAIN\\bob").get(),
                  YString::stringWithUTF8String("pa55w0rd-longer-than-eight").get()),
              0);
    // The public value, then the 256 and 64 bytes of credentials.
    EXPECT_EQ(session.counting->writes, (std::vector<uint64_t>{8, 320}));
    YResult mapped = -1;
    ASSERT_EQ(session.client->securityResultMessage(&mapped), 0);
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(server.verdict(), "RESULT ok type=113 user=" + hexOf("DOMAIN\\bob") +
                                    " password=" + hexOf("pa55w0rd-longer-than-eight") + " bytes=320");
}

TEST(RFBClientFakeServer, CancelWakesABlockedRead)
{
    // A server that accepts and never speaks: the read waits until another thread cancels.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    FakeSession session(ntohs(address.sin_port));
    int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    YResult result = 0;
    std::thread reader([&] {
        YSmartPtr<YString> version;
        result = session.client->protocolVersionMessage(&version);
    });
    session.client->cancel();
    reader.join();
    EXPECT_EQ(result, kYResultCancelled);
    ::close(accepted);
    ::close(listener);
}
