#include "Engine/Hub/HVHyperTCPPaths.h"

#include "Engine/Hub/HVHyperUDP.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

namespace {
constexpr const char* kHVHyperTCPPathsTag = "HVHyperConn";
} // namespace

void HVHyperTCPPaths::connectAll(YRunLoop* runLoop, YSocket::ConnectCompletion* onConnect,
                                 YRunLoop::TimerDelegate* onTimeout, double interval)
{
    outgoing_.clear();
    for (uint64_t i = 0; peerCandidates_ && i < peerCandidates_->count(); ++i) {
        YSocketEndpoint* endpoint = YCastPtr<YSocketEndpoint>(peerCandidates_->objectAtIndex(i));
        YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "connecting TCP %Y", endpoint);
        YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(endpoint->address()->family());
        if (!socket) continue;
        if (socket->setKeepAlive(1) < 0) YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "set tcp keepalive failed");
        const YResult result = socket->connectAsync(runLoop, endpoint, onConnect, "hyper tcp connect");
        if (result == kYResultSocketInProgress) outgoing_.push_back(socket);
        else YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "connectAsync fail");
    }
    timer_ = runLoop->addTimer(onTimeout, false, "tcpfail", interval);
}

void HVHyperTCPPaths::listen(YRunLoop* runLoop, const YArray* addresses, const std::vector<uint16_t>& ports,
                             YServerSocket::AcceptCompletion* onAccept, YMutableArray* candidates)
{
    for (uint64_t i = 0; i < addresses->count(); ++i) {
        YSocketAddress* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
        if (!address) continue;
        YSmartPtr<YServerSocket> listener = bindListener(address, ports);
        if (!listener || listener->listen(10) != kYResultOK) continue;
        listener->acceptAsync(runLoop, onAccept, "hyper tcp accept");
        listeners_.push_back(listener);
        const int32_t port = listener->localEndpoint() ? listener->localEndpoint()->port() : 0;
        YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "started local tcp listening on %Y:%d", address, port);
        candidates->addObject(HVHyperUDP::tcpURLString(address, port));
    }
}

YSmartPtr<YServerSocket> HVHyperTCPPaths::bindListener(YSocketAddress* address, const std::vector<uint16_t>& ports)
{
    for (uint16_t port : ports) {
        if (YSmartPtr<YServerSocket> listener =
                YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithAddress(address, port))) {
            YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "Selected TCP port %d on ", port);
            return listener;
        }
    }
    if (!ports.empty())
        YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "failed to obtain TCP in specified port range");
    YSmartPtr<YServerSocket> listener =
        YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithAddress(address, 0));
    YSmartPtr<YSocketEndpoint> local = listener ? listener->localEndpoint() : nullptr;
    YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "TCP range not forced, selected %Y", local.get());
    return listener;
}

YServerSocket* HVHyperTCPPaths::takeWinner(YSocket* socket)
{
    auto found = accepted_.find(socket);
    if (found == accepted_.end()) return nullptr;
    winningListener_ = found->second;
    return winningListener_.get();
}

void HVHyperTCPPaths::stop(bool connecting, YRunLoop* runLoop)
{
    if (connecting) {
        if (!outgoing_.empty()) YLog(kHVHyperTCPPathsTag, logContext_, kYLogLevelDebug, "stopping TCP client sockets");
        for (const YSmartPtr<YSocket>& socket : outgoing_) socket->cancelConnectAsync();
        outgoing_.clear();
        if (timer_ >= 0 && runLoop) runLoop->removeTimer(timer_);
        timer_ = -1;
        return;
    }
    for (const YSmartPtr<YServerSocket>& listener : listeners_) listener->cancelAcceptAsync();
    listeners_.clear();
}
