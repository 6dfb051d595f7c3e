#pragma once
// A local port forwarder: listens on a local TCP endpoint and, for each connection accepted
// there from this process, opens a direct-tcpip channel through an authenticated SSH session to
// a fixed destination and copies bytes both ways until the connection ends. One connection is
// served at a time, on a thread of its own named "SSHSocketTunnel"; later ones wait in the
// listen backlog. Connections whose client is another process are closed at once.

#include "ZoduDideruz/SSH/YSSHChannel.h"

#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YServerSocket.h"

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YThread.h"

#include <mutex>

class MRunLoopSourceNative;
class YSocketPoll;

class YSSHSocketTunnel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kBufferSize = 32768;
    // Called with a failure code on the tunnel's thread.
    using FailureObserver = YSelectorMethod<YResult>;

    ~YSSHSocketTunnel() override;
    void* cast(YClassName name) const override;

    // Null when the local endpoint cannot be bound or listened on.
    static YSmartPtr<YSSHSocketTunnel> tunnelWithSession(YSSHSession* session, YHostEndpoint* destination,
                                                         YSocketEndpoint* localEndpoint);
    void addFailureObserver(FailureObserver* observer);
    // Starts the forwarding thread once.
    void start();
    // Cancels the forwarding thread without waiting for it; it ends within about 10 ms and
    // notifies nobody.
    void stop();
    // The forwarding thread; null until started.
    YSmartPtr<YThread> thread() const;

private:
    YSSHSocketTunnel(YSSHSession* session, YHostEndpoint* destination, YSocketEndpoint* localEndpoint,
                     YServerSocket* listener);
    struct Watch;
    using Lock = std::unique_lock<YMutexInline>;

    void run();
    // Waits for a connection and takes it; false when the loop has to end.
    bool acceptNext(Lock& lock, YSmartPtr<YSocket>* accepted);
    // False when the thread has to end (cancelled or failed).
    bool openChannel(Lock& lock);
    YResult forward(Lock& lock, YSocket* local);
    YResult movePass(YSocket* local, bool* progress, bool* remoteEnded);
    // The local side ended: its bytes still buffered go to the peer, then the channel's EOF.
    YResult finishLocalEnd(Lock& lock);
    // Waits for the session's socket in the direction the SSH library waits for, at most 10 ms.
    void waitForSession(Lock& lock, double seconds);
    void closeChannel(Lock& lock);
    void notify(YResult result);
    static bool cancelled();

    YMutexInline mutex_;
    YSmartPtr<YSSHSession> session_;
    YSmartPtr<YSSHChannel> channel_;
    YSmartPtr<YHostEndpoint> destination_;
    YSmartPtr<YSocketEndpoint> localEndpoint_;
    YSmartPtr<YThread> thread_;
    YSmartPtr<YServerSocket> listener_;
    YRingBuffer toLocal_{kBufferSize};
    YRingBuffer toPeer_{kBufferSize};
    YCallback<YResult> observers_;
};
