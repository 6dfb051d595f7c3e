#pragma once
// Opens the direct UDP path to the other side once both sides know each other's candidates. It
// uses the socket that probing bound, so the translation the reflectors saw stays valid. Both
// sides send small datagrams ("machine_uid", "token" when there is one, "is_ack" once the other
// side was heard) to every candidate of the other side every 20 ms; the first valid datagram
// names the endpoint that works, and an acknowledging one means the path works both ways.
//
// Everything runs on the run loop given; the lists call their handlers at once.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YIOUDPStream.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>

class HVHyperP2P : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kDeadline = 5.0;
    static constexpr double kResendInterval = 0.02;

    HVHyperP2P(YRunLoop* runLoop, const YString* token, YSocketPosix* socket, const YString* machineUID,
               const YString* peerMachineUID);
    ~HVHyperP2P() override;

    void* cast(YClassName name) const override;

    // Starts receiving on the socket (nothing without one).
    void startPartyWait();
    // Adds the candidates (YSocketEndpoint; may be null), starts sending to them and arms the
    // deadline anew.
    void startConnectAttempts(const YArray* candidates);
    // Ends sending, reading and the timers, once; the socket stays open.
    void stop();

    YSmartPtr<YSocketEndpoint> ackedEndpoint() const { return ackedEndpoint_; }
    YSmartPtr<YSocketPosix> socket() const { return socket_; }
    YSmartPtr<YArray> candidates() const { return candidates_; }

    // (stage, sender) for every acknowledging datagram.
    YCallback<HVHyperP2P*, YSocketEndpoint*> didConnect;
    // (stage) when the deadline passed.
    YCallback<HVHyperP2P*> didFail;

private:
    void onDatagram(YIOUDPStream* stream, YSocketEndpoint* sender, YData* data, YResult result);
    bool isValid(const YString* machineUID, const YString* token) const;
    bool isCandidate(const YSocketEndpoint* endpoint) const;
    void beginAttempts();
    void sendBurst();
    void onResend(YRunLoop* loop, int32_t timer);
    void onDeadline(YRunLoop* loop, int32_t timer);
    void removeDeadline();

    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YSocketPosix> socket_;
    YSmartPtr<YIOUDPStream> reader_;
    YSmartPtr<YString> token_;
    YSmartPtr<YString> machineUID_;
    YSmartPtr<YString> peerMachineUID_;
    int64_t deadlineTimer_ = -1;
    int64_t resendTimer_ = -1;
    bool acked_ = false;
    YSmartPtr<YSocketEndpoint> ackedEndpoint_;
    bool stopped_ = false;
    bool attemptsRequested_ = false;
    YSmartPtr<YMutableArray> candidates_ = YMutableArray::array();
    YSmartPtr<YIOUDPStream::Delegate> datagramHandler_;
};
