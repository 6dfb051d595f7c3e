#pragma once
// The direct TCP paths of a hub connection. The connecting side connects to every TCP candidate
// of the answering side at once and gives them a time; the answering side listens on each of its
// interface addresses (at a port of the configured range when one is free) and offers the
// listeners as candidates, remembers which listener accepted which socket and, once a stream won,
// which listener it came in on. The completions go to the connection's own handlers, on its run
// loop; the lines logged carry the connection's address.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include <cstdint>
#include <map>
#include <vector>

class HVHyperTCPPaths {
public:
    explicit HVHyperTCPPaths(const void* logContext) : logContext_(logContext) {}

    // The answering side's TCP candidates, as endpoints.
    void setPeerCandidates(YMutableArray* candidates) { peerCandidates_ = candidates; }
    bool hasPeerCandidates() const { return peerCandidates_ && peerCandidates_->count() > 0; }
    // Connects to each candidate and starts the time they are given.
    void connectAll(YRunLoop* runLoop, YSocket::ConnectCompletion* onConnect, YRunLoop::TimerDelegate* onTimeout,
                    double interval);
    // The time ran out: its timer is gone.
    void timerFired() { timer_ = -1; }

    // Listens on each address and adds each listener's candidate.
    void listen(YRunLoop* runLoop, const YArray* addresses, const std::vector<uint16_t>& ports,
                YServerSocket::AcceptCompletion* onAccept, YMutableArray* candidates);
    void noteAccepted(YSocket* accepted, YServerSocket* listener) { accepted_[accepted] = listener; }
    // The listener that accepted the socket becomes the winning one; null for a socket none
    // accepted (a YUDP one).
    YServerSocket* takeWinner(YSocket* socket);
    YServerSocket* winningListener() const { return winningListener_.get(); }

    // Cancels the connects and their timer (connecting side) or the listeners (answering side).
    void stop(bool connecting, YRunLoop* runLoop);

private:
    YSmartPtr<YServerSocket> bindListener(YSocketAddress* address, const std::vector<uint16_t>& ports);

    const void* logContext_;
    YSmartPtr<YMutableArray> peerCandidates_;
    std::vector<YSmartPtr<YSocket>> outgoing_;
    int64_t timer_ = -1;
    std::vector<YSmartPtr<YServerSocket>> listeners_;
    std::map<YSocket*, YSmartPtr<YServerSocket>> accepted_;
    YSmartPtr<YServerSocket> winningListener_;
};
