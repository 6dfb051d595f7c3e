#include "RDP/encoding/HrdpSocket.h"

#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <memory>

TEST(HrdpSocket, ReadsAndWritesOverASocketPair)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    BYTE buffer[16];
    EXPECT_EQ(hrdp_tcp_read(pair[0], buffer, sizeof buffer), 0); // would block
    EXPECT_EQ(hrdp_tcp_write(pair[1], reinterpret_cast<const BYTE*>("hello"), 5), 5);
    EXPECT_TRUE(hrdp_tcp_wait_read(pair[0]));
    EXPECT_EQ(hrdp_tcp_read(pair[0], buffer, sizeof buffer), 5);
    EXPECT_EQ(memcmp(buffer, "hello", 5), 0);

    // A full socket would block: the write answers 0 instead of waiting.
    std::string big(1 << 20, 'x');
    int total = 0, sent;
    while ((sent = hrdp_tcp_write(pair[1], reinterpret_cast<const BYTE*>(big.data()), big.size())) > 0) total += sent;
    EXPECT_EQ(sent, 0);
    EXPECT_GT(total, 0);

    EXPECT_TRUE(hrdp_tcp_disconnect(pair[1]));
    while (hrdp_tcp_read(pair[0], buffer, sizeof buffer) > 0) {
    }
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(hrdp_tcp_read(pair[0], buffer, sizeof buffer), -1); // end of the stream
    EXPECT_FALSE(hrdp_tcp_wait_read(0));
    EXPECT_NE(diagnostics->messagesOf("hrdp.encoding").find("Invalid socket to watch: 0\n"), std::string::npos);
    EXPECT_FALSE(hrdp_tcp_disconnect(-1));
    close(pair[0]);

    EXPECT_FALSE(hrdp_tcp_set_no_delay(pair[0], TRUE)); // closed
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_TRUE(hrdp_tcp_set_no_delay(tcp, TRUE));
    close(tcp);
    EXPECT_EQ(hrdp_wsa_startup(), 0);
    EXPECT_EQ(hrdp_wsa_cleanup(), 0);
}

TEST(HrdpSocket, LocalConnectionAndAPathThatDoesNotFit)
{
    const std::string path = halvane::test::testHome() + "/agent.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const int client = hrdp_uds_connect(path.c_str());
    ASSERT_GE(client, 0);
    const int server = accept(listener, nullptr, nullptr);
    EXPECT_EQ(hrdp_tcp_write(client, reinterpret_cast<const BYTE*>("k"), 1), 1);
    BYTE byte = 0;
    EXPECT_TRUE(hrdp_tcp_wait_read(server));
    EXPECT_EQ(hrdp_tcp_read(server, &byte, 1), 1);
    EXPECT_EQ(byte, 'k');
    close(server);
    close(client);
    close(listener);

    // A path one byte too long for the address fails instead of reaching a cut name.
    const std::string tooLong = path + std::string(sizeof address.sun_path - path.size(), 'x');
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(hrdp_uds_connect(tooLong.c_str()), -1);
    EXPECT_EQ(hrdp_uds_connect((path + ".missing").c_str()), -1);
    const std::string errors = diagnostics->messagesOf("hrdp.encoding");
    EXPECT_NE(errors.find("connect"), std::string::npos);
}
