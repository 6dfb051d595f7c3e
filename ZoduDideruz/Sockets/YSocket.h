#pragma once
// One connection-oriented or datagram endpoint with blocking-style operations built on a
// non-blocking descriptor: a blocking call is one attempt plus one wait with the caller's time-out,
// and closing from any thread ends every wait at once. Time-outs are seconds (negative: no
// limit). "Would block" is -102 for reads and -101 for writes and connects, -103 the peer's end,
// -120 a closed socket, -3 a close during a wait. Options a kind does not offer answer as below.

#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/MRunLoopSource.h"
#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>

using YSocketKind = int32_t;
inline constexpr YSocketKind kYSocketKindStream = 0;
inline constexpr YSocketKind kYSocketKindDatagram = 1;
// The unprivileged ICMP echo socket (IPv4 only).
inline constexpr YSocketKind kYSocketKindICMP = 2;

// How long a remote session's peer may acknowledge nothing before its socket gives up.
inline constexpr int32_t kYSocketDeadPeerSeconds = 15;

class YSocket : public YObject, public MRunLoopSource {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Called as (socket, result) on the run loop's thread.
    using ConnectCompletion = YSelectorMethod<YSocket*, YResult>;

    void* cast(YClassName name) const override;
    // "<YSocket [total read N write N]>".
    YSmartPtr<YString> description() const override;

    virtual YResult bind(const YSocketEndpoint* endpoint) = 0;
    // 0, or -101 while the connect is in progress.
    virtual YResult connect(const YSocketEndpoint* endpoint) = 0;
    // connect, then waitForConnect without the lock; a wait that ran out gives -2.
    virtual YResult connectWithTimeout(const YSocketEndpoint* endpoint, double timeout);
    // One read without waiting. With an endpoint slot, the sender is stored there: an endpoint
    // already in the slot is refilled in place.
    virtual YResult receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount,
                                YSmartPtr<YSocketEndpoint>* inOutEndpoint) = 0;
    // One send without waiting, to the endpoint or (null) the connected peer.
    virtual YResult sendTo(const void* bytes, uint64_t length, uint64_t* outCount,
                           const YSocketEndpoint* endpoint) = 0;
    virtual YResult read(void* buffer, uint64_t capacity, uint64_t* outCount,
                         YSmartPtr<YSocketEndpoint>* inOutEndpoint);
    virtual YResult write(const void* bytes, uint64_t length, uint64_t* outCount,
                          const YSocketEndpoint* endpoint);
    virtual YResult waitForConnect(double timeout) = 0;
    // connect; while it is in progress (-101) the socket watches for writability on the run loop
    // and the completion reports the outcome once. Any other answer (0 connected at once, or a
    // failure) registers nothing and no completion follows. The name tags the registration
    // (null: "socket connect").
    virtual YResult connectAsync(YRunLoop* runLoop, const YSocketEndpoint* endpoint,
                                 ConnectCompletion* completion, const char* name);
    // Stops watching a pending asynchronous connect; its completion is never called.
    virtual void cancelConnectAsync();
    // The error the system holds for the socket (a failed connect's), converted; 0 when none.
    virtual YResult pendingSocketError() const;
    virtual YResult pollReadWithTimeout(double timeout) = 0;
    virtual YResult pollWriteWithTimeout(double timeout) = 0;
    virtual YResult waitReadableOrWritable(bool* outReadable, bool* outWritable, double timeout) = 0;
    virtual YSmartPtr<YSocketEndpoint> localEndpoint() const = 0;
    virtual YSmartPtr<YSocketEndpoint> peerEndpoint() const = 0;
    virtual YResult setBroadcast(int32_t value);
    virtual YResult setMulticastTTL(int32_t ttl);
    // Group and interface are IPv4 addresses in network order.
    virtual YResult joinMulticastGroup(uint32_t group, uint32_t interfaceAddress);
    virtual YResult leaveMulticastGroup(uint32_t group, uint32_t interfaceAddress);
    virtual void close() = 0;
    virtual int32_t descriptor() const = 0;
    virtual int32_t handle() const;
    virtual uint64_t totalBytesRead() const;
    virtual uint64_t totalBytesWritten() const;
    virtual int32_t receiveBufferSize() const;
    virtual YResult setReceiveBufferSize(int32_t size);
    virtual int32_t sendBufferSize() const;
    virtual YResult setSendBufferSize(int32_t size);
    virtual bool keepAlive() const;
    virtual YResult setKeepAlive(int32_t value);
    virtual int32_t keepAliveIdle() const;
    virtual YResult setKeepAliveIdle(int32_t seconds);
    virtual int32_t keepAliveInterval() const;
    virtual YResult setKeepAliveInterval(int32_t seconds);
    virtual int32_t keepAliveCount() const;
    virtual YResult setKeepAliveCount(int32_t count);
    // How long sent bytes may stay unacknowledged (and keep-alive probes unanswered) before the
    // kernel drops the connection (TCP_USER_TIMEOUT); 0 for the system's default.
    virtual int32_t userTimeoutMilliseconds() const;
    virtual YResult setUserTimeoutMilliseconds(int32_t milliseconds);
    // A session's socket (kYSocketDeadPeerSeconds): keep-alive probes after a third of `seconds`
    // of quiet, and the connection dropped once the peer acknowledged nothing for `seconds`, so
    // that a peer gone without a word (a pulled cable, a suspended laptop) ends the connection.
    // 0, or the first option that could not be set.
    YResult watchForDeadPeer(int32_t seconds);
    virtual int32_t receiveLowWater() const;
    virtual int32_t sendLowWater() const;
    // From now on closing leaves the descriptor open for whoever took it.
    virtual YResult detachDescriptor();
    virtual YResult setBlocking(bool blocking);
    virtual YResult setReceiveTimeout(double timeout);
    virtual YResult setSendTimeout(double timeout);
    virtual YResult setNoDelay();
    virtual YResult noDelay(bool* outValue) const;
    virtual YResult reservedOperation();
    // Received bytes not read yet, or -1.
    virtual int64_t bytesAvailable() const;
    // Sent bytes not acknowledged yet, or -1.
    virtual int64_t bytesUnsent() const;
    virtual YResult setTTL(int32_t ttl);
    virtual YResult ttl(int32_t* outTTL) const;

protected:
    YSocket() = default;
    void addBytesRead(uint64_t count);
    void addBytesWritten(uint64_t count);

    mutable YMutexInline mutex_;

private:
    void onConnectEvent(YObject* source, int32_t events);

    // While a run loop watches a socket it keeps the socket alive, so registrations end through
    // completion, cancel or close, never through destruction.
    YSmartPtr<YRunLoop> connectLoop_;
    YSmartPtr<ConnectCompletion> connectCompletion_;
    uint64_t totalRead_ = 0;
    uint64_t totalWritten_ = 0;
};
