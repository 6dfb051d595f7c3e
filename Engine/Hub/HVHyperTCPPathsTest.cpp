// The answering side's TCP paths: a listener on a free port of the range (any port once the
// range is taken), its candidate, the listener a stream won through, and the listeners stopped.

#include "Engine/Hub/HVHyperTCPPaths.h"

#include "Engine/Hub/HVHyperUDP.h"
#include "Engine/Hub/HubTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TCPPathsAcceptRecorder : public YObject {
public:
    void accepted(YServerSocket* from, YResult result, YSocket* socket)
    {
        if (result == kYResultOK && socket) sockets.push_back({from, socket});
    }
    struct Accepted {
        YSmartPtr<YServerSocket> listener;
        YSmartPtr<YSocket> socket;
    };
    std::vector<Accepted> sockets;
};

YSmartPtr<YServerSocket> tcpPathsHeldPort(int port)
{
    YSmartPtr<YServerSocket> held = YSocketPosix::serverSocketForEndpoint(
        YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), port));
    if (held) held->listen(1);
    return held;
}

} // namespace

TEST(HVHyperTCPPaths, AListenerTakesAFreePortOfTheRangeAndNamesTheListenerItsStreamCameIn)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<TCPPathsAcceptRecorder> recorder = YMake<TCPPathsAcceptRecorder>();
    const int taken = halvane::test::freeLoopbackPort();
    const int free = halvane::test::freeLoopbackPort();
    YSmartPtr<YServerSocket> held = tcpPathsHeldPort(taken);
    ASSERT_TRUE(held);
    YSmartPtr<YSocketAddress> loopback = YSocketAddress::addressWithString(YStr("127.0.0.1").get());
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    addresses->addObject(loopback.get());

    HVHyperTCPPaths paths(nullptr);
    YSmartPtr<YMutableArray> candidates = YMutableArray::array();
    paths.listen(loop, addresses, {uint16_t(taken), uint16_t(free)},
                 YMakeSelectorMethod(recorder.get(), &TCPPathsAcceptRecorder::accepted), candidates);
    ASSERT_EQ(candidates->count(), 1u);
    EXPECT_TRUE(candidates->stringAtIndex(0)->isEqualToString(HVHyperUDP::tcpURLString(loopback, free).get()));

    // A stream through the listener: the listener it came in on wins; a socket no listener
    // accepted names none.
    YSmartPtr<YSocketPosix> client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    const YResult connecting = client->connect(YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), free));
    ASSERT_TRUE(connecting == kYResultOK || connecting == kYResultSocketInProgress) << connecting;
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !recorder->sockets.empty(); }, halvane::test::hub::kHubBound, loop));
    const TCPPathsAcceptRecorder::Accepted accepted = recorder->sockets.front();
    paths.noteAccepted(accepted.socket, accepted.listener);
    EXPECT_FALSE(paths.takeWinner(client.get()));
    EXPECT_FALSE(paths.winningListener());
    EXPECT_EQ(paths.takeWinner(accepted.socket), accepted.listener.get());
    EXPECT_EQ(paths.winningListener(), accepted.listener.get());

    paths.stop(false, loop);
    EXPECT_FALSE(accepted.listener->isAcceptRegistered());
}

TEST(HVHyperTCPPaths, ARangeAllTakenFallsBackToAnyPort)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<TCPPathsAcceptRecorder> recorder = YMake<TCPPathsAcceptRecorder>();
    const int taken = halvane::test::freeLoopbackPort();
    YSmartPtr<YServerSocket> held = tcpPathsHeldPort(taken);
    ASSERT_TRUE(held);
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    addresses->addObject(YSocketAddress::addressWithString(YStr("127.0.0.1").get()).get());

    halvane::test::LogCapture log;
    HVHyperTCPPaths paths(nullptr);
    YSmartPtr<YMutableArray> candidates = YMutableArray::array();
    paths.listen(loop, addresses, {uint16_t(taken)}, YMakeSelectorMethod(recorder.get(), &TCPPathsAcceptRecorder::accepted),
                 candidates);
    ASSERT_EQ(candidates->count(), 1u);
    EXPECT_FALSE(candidates->stringAtIndex(0)->hasSuffix(YStr((":" + std::to_string(taken)).c_str()).get()));
    EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, "failed to obtain TCP in specified port range"));
    paths.stop(false, loop);
}
