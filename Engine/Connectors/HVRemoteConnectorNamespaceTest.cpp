// The connector inside network namespaces made for the test: Wake-on-LAN over a veth pair, the
// neighbour table after a connect, the own-screen refusal on port 5900 and a black-holed address.
//
// Each case runs in a child process of this program started under "unshare -rn" (a user and a
// network namespace of its own, so that neither root nor the machine's network is needed); the
// peer side lives in a second network namespace, entered by one thread of the child. Without
// namespaces the cases skip, and fail under CI.

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace remote_connection_test;
using namespace halvane::test;

namespace {

constexpr uint8_t kSleeperMac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

int udpSocket(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int tcpListener(uint32_t hostOrderAddress, uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    if (fd >= 0 &&
        (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The next datagram within five seconds; empty when none came.
std::string receiveDatagram(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 5000) != 1) return "";
    char buffer[2048];
    ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : "";
}

void sendMarker()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9);
    inet_pton(AF_INET, "10.77.0.2", &address.sin_addr);
    sendto(fd, "marker", 6, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

std::string hardwareAddress(const char* interfaceName)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, interfaceName, IFNAMSIZ - 1);
    const bool ok = ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    close(fd);
    return ok ? std::string(request.ifr_hwaddr.sa_data, 6) : "";
}

YSmartPtr<RFBServerSettings> entryAt(const char* address, int32_t port, const char* agentKind)
{
    YSmartPtr<RFBServerSettings> settings = vncEntry(address);
    settings->setPort(port);
    settings->setAgentKind(str(agentKind).get());
    return settings;
}

std::string macOf(const RFBServerSettings* settings)
{
    YSmartPtr<YData> mac = settings->macAddress();
    return mac ? std::string(static_cast<const char*>(mac->bytes()), mac->length()) : "";
}

TEST(HVRemoteConnectorNamespace, WakesTheSleeperAndLearnsThePeersAddress)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    int wakeListener = -1, screen = -1;
    std::string peerMac;
    peer.run([&] {
        wakeListener = udpSocket(9);
        screen = tcpListener(INADDR_ANY, 5901);
        peerMac = hardwareAddress("hv1");
    });
    ASSERT_GE(wakeListener, 0);
    ASSERT_GE(screen, 0);
    ASSERT_EQ(peerMac.size(), 6u);

    YSmartPtr<RFBServerSettings> settings = entryAt("10.77.0.2", 5901, "agent.useAgentNone");
    settings->setMacAddress(YData::dataWithBytes(kSleeperMac, 6).get());
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(settings.get(), nullptr, nullptr, 0);
    LogCapture log;
    ASSERT_EQ(connector->connect(nullptr, nullptr, true), 0);
    sendMarker();
    std::string magic(6, '\xFF');
    for (int i = 0; i < 16; ++i)
        magic.append(reinterpret_cast<const char*>(kSleeperMac), 6);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(receiveDatagram(wakeListener), magic) << "packet " << i;
    EXPECT_EQ(receiveDatagram(wakeListener), "marker") << "ten packets, all before the connect ended";
    EXPECT_TRUE(log.contains("HVRemoteConnector", kYLogLevelDebug, "WoL res"));
    char sleeper[18];
    snprintf(sleeper, sizeof sleeper, "%02x:%02x:%02x:%02x:%02x:%02x", kSleeperMac[0], kSleeperMac[1], kSleeperMac[2],
             kSleeperMac[3], kSleeperMac[4], kSleeperMac[5]);
    EXPECT_TRUE(log.contains("HVRemoteConnector", kYLogLevelDebug, std::string("WoL ether ") + sleeper))
        << "the whole hardware address";
    EXPECT_EQ(macOf(settings.get()), peerMac) << "the settings carry the peer's address from the table";

    // Without a hardware address nothing is sent.
    YSmartPtr<RFBServerSettings> unknown = entryAt("10.77.0.2", 5901, "agent.useAgentNone");
    YSmartPtr<HVRemoteConnector> second = HVRemoteConnector::create(unknown.get(), nullptr, nullptr, 0);
    log.clear();
    ASSERT_EQ(second->connect(nullptr, nullptr, true), 0);
    sendMarker();
    EXPECT_EQ(receiveDatagram(wakeListener), "marker");
    EXPECT_TRUE(log.contains("HVRemoteConnector", kYLogLevelDebug, "WoL disabled - don't have mac address"));
    EXPECT_EQ(macOf(unknown.get()), peerMac);
    close(wakeListener);
    close(screen);
}

TEST(HVRemoteConnectorNamespace, APlainEntryMayNotControlItsOwnScreen)
{
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(sh("ip link set lo up"));
    int own = tcpListener(INADDR_LOOPBACK, 5900);
    int other = tcpListener(INADDR_LOOPBACK, 5901);
    ASSERT_GE(own, 0) << "port 5900 is free in a new namespace";
    ASSERT_GE(other, 0);
    struct Case {
        int32_t port;
        const char* agent;
        YResult expected;
    };
    const Case cases[] = {{5900, "agent.useAgentNone", kYResultConnectToOwnScreen},
                          {5901, "agent.useAgentNone", kYResultOK},
                          {5900, "agent.useLocal", kYResultOK}};
    for (const Case& c : cases) {
        YSmartPtr<HVRemoteConnector> connector =
            HVRemoteConnector::create(entryAt("127.0.0.1", c.port, c.agent).get(), nullptr, nullptr, 0);
        EXPECT_EQ(connector->connect(nullptr, nullptr, true), c.expected) << c.port << " " << c.agent;
    }
    close(own);
    close(other);
}

TEST(HVRemoteConnectorNamespace, ABlackHoleEndsByCancelOrTimeOut)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // Whatever the peer answers from port 5999 is dropped here: the connect never completes.
    ASSERT_TRUE(
        sh("nft add table ip hvtest && nft add chain ip hvtest in '{ type filter hook input priority 0; }' "
           "&& nft add rule ip hvtest in ip saddr 10.77.0.2 tcp sport 5999 drop"));
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(
        entryAt("10.77.0.2", 5999, "agent.useAgentNone").get(), nullptr, nullptr, 0);
    LogCapture log;
    YResult result = 0;
    std::thread session([&] { result = connector->connect(nullptr, nullptr, true); });
    // The connect starts right after the wake-up step has logged.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!log.contains("HVRemoteConnector", kYLogLevelDebug, "WoL disabled") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    connector->cancel();
    connector->cancel();
    session.join();
    EXPECT_EQ(result, kYResultCancelled);
    int cancelling = 0;
    for (const LogRecord& record : log.records())
        cancelling += record.message == "cancelling..";
    EXPECT_EQ(cancelling, 1);

    // The time-out of the attempt gives the socket connector's code.
    YSmartPtr<HVRemoteConnector> patient = HVRemoteConnector::create(
        entryAt("10.77.0.2", 5999, "agent.useAgentNone").get(), nullptr, nullptr, 0);
    patient->setConnectTimeout(0.3);
    EXPECT_EQ(patient->connect(nullptr, nullptr, true), kYResultTimeout);
    EXPECT_EQ(HVRemoteConnector::kConnectTimeout, 30.0);
}

} // namespace
