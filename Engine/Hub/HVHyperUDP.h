#pragma once
// Finds out how the network in front of this side translates UDP, before a peer-to-peer path is
// tried: one UDP socket sends probes to the hub's reflectors, one reflector at a time, and the
// addresses and ports they saw are compared. The result is the translation's case and the
// endpoints ("udp://%s:%d") the other side should aim at; the socket stays bound for the
// peer-to-peer stage, so the mapping the reflectors saw stays in use.
//
// Cases: 0 no translation, 1 the port is kept, 2 and 3 ports rising or falling by 1 to 3, 4 ports
// at random, 5 two public addresses; 6 (kNoResult) means that no probing result exists.
//
// Everything runs on the run loop given to start; the lists call their handlers at once.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YIOUDPStream.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>
#include <vector>

class HVHyperUDP : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kNoResult = 6;
    // Probes a target gets before the next one is asked.
    static constexpr int64_t kTriesPerTarget = 10;
    static constexpr double kRepeatInterval = 0.1;
    static constexpr uint64_t kLargestProbe = 1400;

    // Targets are YSocketEndpoint (numeric) or YHostEndpoint (a name, resolved at start). The
    // ports are tried in order for the socket; none bound (or none given) lets the system pick.
    HVHyperUDP(const YString* sessionID, const YArray* targets, std::vector<uint16_t> ports, double timeout);
    ~HVHyperUDP() override;

    void* cast(YClassName name) const override;

    // Resolves every target, then binds and probes.
    void start(YRunLoop* runLoop);
    // Stops the timers, the pending resolutions and the reading; the socket stays open.
    void stop();
    YSmartPtr<YSocketPosix> socket() const { return socket_; }
    YSmartPtr<YSocketEndpoint> localEndpoint() const { return localEndpoint_; }
    // The targets that resolved, in target order (known once probing began).
    YSmartPtr<YArray> resolvedTargets() const;

    static YSmartPtr<YString> udpURLString(const YSocketAddress* address, int64_t port);
    static YSmartPtr<YString> tcpURLString(const YSocketAddress* address, int64_t port);
    // The case of two replies (the earlier one's address and port, then the later one's) and the
    // candidates it gives; ports outside 1 to 65535 are left out.
    static int32_t classify(const YSocketAddress* earlierAddress, int64_t earlierPort,
                            const YSocketAddress* laterAddress, int64_t laterPort, YMutableArray* candidates);

    // (prober, case, candidate texts), once.
    YCallback<HVHyperUDP*, int32_t, YArray*> didFinish;
    // (prober): no socket could be bound, no target resolved, or the time-out passed first.
    YCallback<HVHyperUDP*> didFail;

private:
    // A reflector's answer: where it saw this side.
    struct Reply {
        YSmartPtr<YSocketAddress> address;
        int64_t port = 0;
    };

    static YSmartPtr<YString> hostTextOf(const YObject* target);
    static int32_t portOf(const YObject* target);
    void onResolved(int32_t identifier, YString* host, YArray* addresses);
    void bind();
    YSmartPtr<YSocketPosix> bindSocket(YSocketFamily family);
    void sendProbe(size_t index);
    void onRepeat(YRunLoop* loop, int32_t timer);
    void onFailTimer(YRunLoop* loop, int32_t timer);
    void nextTarget();
    void onDatagram(YIOUDPStream* stream, YSocketEndpoint* sender, YData* data, YResult result);
    bool readReply(const YDictionary* dictionary, Reply* reply) const;
    // True when probing has come to its end.
    bool analyse(size_t replied);
    bool isInterfaceAddress(const YSocketAddress* address) const;
    void finish(int32_t natCase, YArray* candidates);
    void failNow();
    void readNext();

    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YIOUDPStream> reader_;
    YSmartPtr<YArray> targets_;
    // One entry per target until every lookup answered; then only those that resolved.
    std::vector<YSmartPtr<YSocketEndpoint>> resolved_;
    std::vector<Reply> replies_;
    std::vector<int64_t> tries_;
    YSmartPtr<YString> sessionID_;
    YSmartPtr<YSocketPosix> socket_;
    YSmartPtr<YSocketEndpoint> localEndpoint_;
    size_t current_ = 0;
    int64_t repeatTimer_ = -1;
    int64_t failTimer_ = -1;
    double timeout_;
    uint64_t answered_ = 0;
    // Lookup id and its target, while it runs.
    std::vector<std::pair<int64_t, size_t>> pendingLookups_;
    std::vector<uint16_t> ports_;
    bool done_ = false;
    YSmartPtr<YIOUDPStream::Delegate> datagramHandler_;
};
